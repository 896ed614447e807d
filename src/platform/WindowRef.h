#pragma once
// A reference to a window that widget-free code keeps (GlobalStuff::FloatPTR,
// App::AboutBoxPTR, App::ErrorWindowPTR, ...). The window may be closed and
// deleted at any moment by the user or by its own code; the reference then
// reads as empty by itself, so no one can reach a window that is gone and no
// window has to remember which references to clear.
//
// `T` may be a window class, which core code only names (a forward declaration
// is enough to hold, test and compare the reference), or an interface that a
// window implements (ErrorWindowInterface). The object behind it must be a
// QObject: that is what is watched. Assigning an object that is not a QObject
// leaves the reference empty, so that nothing unwatched is ever kept.

#include <QObject>
#include <QPointer>
#include <cstddef>
#include <type_traits>

template <typename T> class WindowRef {
public:
  WindowRef() = default;
  WindowRef(std::nullptr_t) {}
  WindowRef(T* window) { Set(window); }

  // Needs no more than the name of `T`, so core code can clear a reference.
  WindowRef& operator=(std::nullptr_t) {
    m_watched = nullptr;
    m_window = nullptr;
    return *this;
  }
  WindowRef& operator=(T* window) {
    Set(window);
    return *this;
  }

  // The window, or nullptr once it has been destroyed (or was never set).
  T* get() const { return m_watched ? m_window : nullptr; }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }
  // The window as a QObject, for code that only needs to look inside it (a
  // child by name) without the whole class of `T`; nullptr when gone.
  QObject* Object() const { return m_watched; }

private:
  // Needs the whole class of `T`: done where the window is made.
  void Set(T* window) {
    m_window = window;
    if (!window) {
      m_watched = nullptr;
    } else if constexpr (std::is_base_of_v<QObject, T>) {
      m_watched = static_cast<QObject*>(window);
    } else {
      // An interface: the object that implements it is the QObject.
      m_watched = dynamic_cast<QObject*>(window);
    }
    if (!m_watched) m_window = nullptr;
  }

  QPointer<QObject> m_watched;
  T* m_window = nullptr;
};
