// Taking URLs apart, the exact request text, form bodies, redirect targets.

#include "net/HttpRequest.h"

#include <gtest/gtest.h>

using namespace net;

// The table covers the defaults: no scheme means http, no port means 80, and no path means "/",
// which is also put before a query that directly follows the host. A character outside ASCII
// enters the path as its percent-encoded UTF-8 bytes, so the accented e becomes %C3%A9.
TEST(HttpRequest, SplitsUrls) {
  struct Case {
    QString url;
    QString host;
    int port;
    QByteArray path;
  };
  const Case cases[] = {
      {"www.example.com/data/file.txt", "www.example.com", 80, "/data/file.txt"},
      {"http://example.com", "example.com", 80, "/"},
      {"HTTP://example.com:8080/x?a=1&b=2", "example.com", 8080, "/x?a=1&b=2"},
      {"hTtP://example.com/a", "example.com", 80, "/a"},
      {"http://example.com?q=1", "example.com", 80, "/?q=1"},
      {"http://example.com/caf\u00e9", "example.com", 80, "/caf%C3%A9"},
  };
  for (const Case& c : cases) {
    const HttpTarget t = SplitUrl(c.url);
    EXPECT_TRUE(t.Valid) << c.url.toStdString();
    EXPECT_EQ(t.Host, c.host);
    EXPECT_EQ(t.Port, c.port);
    EXPECT_EQ(t.Path, c.path);
    EXPECT_TRUE(t.Url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive));
    // A scheme in any case is kept, not put in front a second time.
    if (c.url.contains(QLatin1String("://"))) {
      // Url stays exactly as it was given, even where Path is encoded or gains a slash.
      EXPECT_EQ(t.Url, c.url);
    }
  }
}

// A raw space or line break would split the request line or begin a header of its own, so such
// URLs are refused, not repaired. The same goes for other control characters, an empty host, a
// scheme other than http, and the ports 0 and 70000, which lie outside 1 to 65535.
TEST(HttpRequest, RefusesTargetsThatCannotBeSent) {
  const QString bad[] = {
      "http://example.com/a b",
      "http://example.com/a\r\nX-Injected: 1",
      "http://example.com/a\nb",
      "http://example.com/\x01",
      "http://exa mple.com/",
      "http://example.com\r\n/",
      "http://example.com:0/",
      "http://example.com:70000/",
      "http:///path",
      "https://example.com/",
      QStringLiteral("http://example.com/\u007f"),
  };
  for (const QString& url : bad) EXPECT_FALSE(SplitUrl(url).Valid) << url.toStdString();
}

TEST(HttpRequest, ComposesTheExactRequest) {
  const HttpTarget t = SplitUrl("http://example.com:8080/path?q=a,b");
  // The whole text is compared, so header order, spelling and the closing blank line are all fixed
  // here.
  EXPECT_EQ(BuildRequest(t, false), QByteArray("GET /path?q=a,b HTTP/1.1\r\n"
                                               "Host: example.com:8080\r\n"
                                               "Accept: */*\r\n"
                                               "User-Agent: Mozilla/4.0 (compatible; MSIE 5.13; "
                                               "Mac_PowerPC)\r\n"
                                               "Cache-Control: no-cache\r\n"
                                               "\r\n"));
  // Through an HTTP proxy the absolute URI and the Host keep a port other than 80.
  EXPECT_TRUE(BuildRequest(t, true).startsWith("GET http://example.com:8080/path?q=a,b HTTP/1.1\r\n"
                                               "Host: example.com:8080\r\n"));
  const HttpTarget t80 = SplitUrl("example.com/x");
  // Port 80, named or not, is left out of the Host line and the absolute URI.
  for (const HttpTarget& plain : {t80, SplitUrl("http://example.com:80/x")}) {
    EXPECT_TRUE(BuildRequest(plain, false)
                    .startsWith("GET /x HTTP/1.1\r\n"
                                "Host: example.com\r\n"));
    EXPECT_TRUE(BuildRequest(plain, true)
                    .startsWith("GET http://example.com/x HTTP/1.1\r\n"
                                "Host: example.com\r\n"));
  }

  // Passing a body and its type turns the request into a POST. The two content headers follow the
  // common ones, and the length 3 is the size of "a=1".
  const QByteArray post = BuildRequest(t80, false, "a=1", "application/x-www-form-urlencoded");
  EXPECT_TRUE(post.startsWith("POST /x HTTP/1.1\r\n"));
  EXPECT_TRUE(post.endsWith("Cache-Control: no-cache\r\n"
                            "content-type: application/x-www-form-urlencoded\r\n"
                            "content-length: 3\r\n\r\na=1"));
}

TEST(HttpRequest, FormBody) {
  // Names and values are paired by position. A space becomes "+", while "&" and "=" inside a value
  // are encoded, since unencoded they would read as separators.
  EXPECT_EQ(FormBody({"a b", "c"}, {"1&2", "x=y"}), "a+b=1%262&c=x%3Dy");
  EXPECT_EQ(FormBody({"k"}, {"a,b/c-d_e\r\n%+?"}), "k=a%2Cb%2Fc%2Dd%5Fe%0D%0A%+?");
}

TEST(HttpRequest, ResolvesRedirects) {
  // The base has a port, a folder and a query, so each result shows which of these parts a
  // redirect inherits.
  const QString base = "http://example.com:8080/dir/page.html?x=1";
  EXPECT_EQ(ResolveRedirect(base, "http://other.org/a"), "http://other.org/a");
  // Blanks around the target are trimmed. Scheme, host and port come from the base, but its query
  // does not.
  EXPECT_EQ(ResolveRedirect(base, " /root?y=2 "), "http://example.com:8080/root?y=2");
  EXPECT_EQ(ResolveRedirect(base, "next.html"), "http://example.com:8080/dir/next.html");
  // The climb starts from the folder /dir/, not from page.html, so one step up reaches the root.
  EXPECT_EQ(ResolveRedirect(base, "../up"), "http://example.com:8080/up");
  // A target that names its own host takes only the scheme from the base; port 8080 is dropped.
  EXPECT_EQ(ResolveRedirect(base, "//cdn.example.com/p"), "http://cdn.example.com/p");
  // An empty result means the redirect can't be followed, as it does for ftp and for an empty
  // target.
  EXPECT_EQ(ResolveRedirect(base, "https://example.com/"), "");
  EXPECT_EQ(ResolveRedirect(base, "ftp://example.com/"), "");
  EXPECT_EQ(ResolveRedirect(base, ""), "");
  // An inner blank is encoded here, whereas SplitUrl refuses a URL that contains one.
  EXPECT_EQ(ResolveRedirect(base, "/a b"), "http://example.com:8080/a%20b");
}

TEST(HttpRequest, LocationBytesArePercentEncodedAsTheyCame) {
  const QString base = "http://example.com/dir/page.html";
  // UTF-8 stays UTF-8 (never Latin-1 encoded again), a stray Latin-1 byte
  // stays one byte, and what was already encoded is kept.
  EXPECT_EQ(ResolveRedirectBytes(base, "/Z\xc3\xbcrich?x=\xe9"),
            "http://example.com/Z%C3%BCrich?x=%E9");
  // The percent sign is left alone; encoding it again would give %2520 and ask for a different
  // page.
  EXPECT_EQ(ResolveRedirectBytes(base, "next%20page"), "http://example.com/dir/next%20page");
  EXPECT_EQ(ResolveRedirectBytes(base, "https://example.com/\xc3\xbc"), "");
  EXPECT_EQ(ResolveRedirectBytes(base, ""), "");
}

TEST(HttpRequest, PageTextKeepsEveryByte) {
  // Bytes that form valid UTF-8 are decoded as such, so the last two here become one character.
  EXPECT_EQ(PageText("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9"));
  // Not UTF-8: one character per byte.
  EXPECT_EQ(PageText("caf\xe9\x80"), QString::fromLatin1("caf\xe9\x80"));
}
