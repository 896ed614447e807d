#include "TestSupport.h"

#include "app/GlobalStuff.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define STRATOVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STRATOVANE_ASAN 1
#endif
#endif
#ifdef STRATOVANE_ASAN
// The sanitizer's runtime has it; GCC ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>

// The allocator's own count (mallinfo2) takes what it keeps in its per-thread
// caches for memory in use, and those fill and drain as they please: a heap
// that holds nothing more may look kilobytes larger. So every allocation of a
// test program passes through the functions below, which stand before the C
// library's in the symbol search (for Qt's and the C library's own calls too)
// and count the bytes handed out and not yet given back.
extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* block);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace {
std::atomic<std::int64_t> g_heldBytes{0};

void* Counted(void* block) {
  if (block)
    g_heldBytes.fetch_add(std::int64_t(malloc_usable_size(block)), std::memory_order_relaxed);
  return block;
}

void Uncount(void* block) {
  if (block)
    g_heldBytes.fetch_sub(std::int64_t(malloc_usable_size(block)), std::memory_order_relaxed);
}
} // namespace

extern "C" {
void* malloc(size_t size) noexcept { return Counted(__libc_malloc(size)); }

void free(void* block) noexcept {
  Uncount(block);
  __libc_free(block);
}

void* calloc(size_t count, size_t size) noexcept { return Counted(__libc_calloc(count, size)); }

void* realloc(void* block, size_t size) noexcept {
  const std::int64_t before = block ? std::int64_t(malloc_usable_size(block)) : 0;
  void* moved = __libc_realloc(block, size);
  // A failed growth keeps the old block; a size of 0 frees it.
  if (moved || size == 0) g_heldBytes.fetch_sub(before, std::memory_order_relaxed);
  return Counted(moved);
}

void* reallocarray(void* block, size_t count, size_t size) noexcept {
  size_t total = 0;
  if (__builtin_mul_overflow(count, size, &total)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(block, total);
}

void* memalign(size_t alignment, size_t size) noexcept {
  return Counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
  return Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0)
    return EINVAL;
  void* block = __libc_memalign(alignment, size);
  if (!block) return ENOMEM;
  *out = Counted(block);
  return 0;
}

void* valloc(size_t size) noexcept { return Counted(__libc_valloc(size)); }

void* pvalloc(size_t size) noexcept { return Counted(__libc_pvalloc(size)); }
}
#endif

namespace testsupport {

QString FixturePath(const QString& relative) {
  return QStringLiteral(STRATOVANE_FIXTURES_DIR "/") + relative;
}

QString OutputPath(const QString& name) {
  QDir().mkpath(QStringLiteral(STRATOVANE_TEST_OUTPUT_DIR));
  return QStringLiteral(STRATOVANE_TEST_OUTPUT_DIR "/") + name;
}

QString TempHome() { return qEnvironmentVariable("HOME"); }

QString LogContents() { return QString::fromUtf8(ReadFile(GlobalStuff::LogFilePath())); }

void ClearLog() { QFile::remove(GlobalStuff::LogFilePath()); }

size_t LiveHeapBytes() {
#ifdef STRATOVANE_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return size_t(std::max<std::int64_t>(0, g_heldBytes.load(std::memory_order_relaxed)));
#endif
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

} // namespace testsupport

namespace testsupport {

DecimalCommaLocale::DecimalCommaLocale() {
  static QTemporaryDir dir;
  static const bool built = [] {
    if (!dir.isValid()) return false;
    QFile charmap(dir.filePath(QStringLiteral("ascii.cm")));
    if (!charmap.open(QIODevice::WriteOnly)) return false;
    charmap.write("<code_set_name> ASCII\n<mb_cur_max> 1\n<mb_cur_min> 1\nCHARMAP\n");
    for (int c = 1; c < 128; ++c)
      charmap.write(QStringLiteral("<U%1> /x%2\n")
                        .arg(c, 4, 16, QLatin1Char('0'))
                        .arg(c, 2, 16, QLatin1Char('0'))
                        .toUpper()
                        .toLatin1());
    charmap.write("END CHARMAP\n");
    charmap.close();
    QFile def(dir.filePath(QStringLiteral("comma.def")));
    if (!def.open(QIODevice::WriteOnly)) return false;
    def.write("LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\n"
              "END LC_NUMERIC\n");
    def.close();
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-c"), QStringLiteral("-f"), charmap.fileName(),
                     QStringLiteral("-i"), def.fileName(), dir.filePath(QStringLiteral("comma"))});
    localedef.waitForFinished(60000);
    return true;
  }();
  m_previous = std::setlocale(LC_NUMERIC, nullptr);
  if (!built) return;
  qputenv("LOCPATH", dir.path().toLocal8Bit());
  m_active = std::setlocale(LC_NUMERIC, "comma") != nullptr;
  qunsetenv("LOCPATH");
  if (m_active) QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

DecimalCommaLocale::~DecimalCommaLocale() {
  std::setlocale(LC_NUMERIC, m_previous.constData());
  if (m_active) QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace testsupport
