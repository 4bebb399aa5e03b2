/*
 * Asks a server for a property list that describes the latest release and decides whether it is
 * newer than the running version. CheckVersion resets the results and starts the download; the
 * socket's events then lead to HTTP_PageReceived or HTTP_Error. The page is checked as XML but
 * read by text search, key by key, into the p... fields. Every outcome, good or bad, leaves
 * through returnError, which hands its code to Finished. Versions are compared by splitting them
 * into numbers, periods and strings.
 */
#include "extras/update/MacPADVersionCheckSocket.h"

#include <algorithm>

#include "core/MakerSite.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Text.h"
#include "platform/fw/values/Xml.h"

namespace {

constexpr size_t npos = std::string::npos;

// Changes only A to Z and keeps one byte for one byte, so offsets found by FindCI are valid in the
// unfolded text.
char FoldASCII(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The byte offset of the first `find` at or after `from`, letter case ignored; npos when none.
// The texts sought are ASCII, so folding ASCII letters is all the case-blindness needed.
size_t FindCI(const std::string& text, const std::string& find, size_t from)
{
    if (find.empty() || from > text.size()) return npos;
    auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), find.begin(), find.end(),
                          [](char a, char b) { return FoldASCII(a) == FoldASCII(b); });
    return it == text.end() ? npos : static_cast<size_t>(it - text.begin());
}

bool IsDigits(const std::string& s)
{
    // An empty text does not count as digits, which makes getCharType class it as a string.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Numbers compared as digit strings, so no part is too long to compare: leading zeros
// dropped, then the longer is the larger, then the first differing digit decides.
int CompareNumbers(const std::string& a, const std::string& b)
{
    // For a text of zeros find_first_not_of gives npos, and min turns that into the size, so x is
    // empty and "0" equals "00". With "007" against "10", "7" is shorter than "10" and so smaller.
    const std::string x = a.substr(std::min(a.find_first_not_of('0'), a.size()));
    const std::string y = b.substr(std::min(b.find_first_not_of('0'), b.size()));
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}

// String below period below number.
int Rank(int32_t kind) { return kind == 2 ? 0 : (kind == 3 ? 1 : 2); }

// The document must be well-formed XML to the framework's reader: no document type, no
// entity definitions, bounded depth.
bool IsWellFormed(const std::string& doc)
{
    // The parsed document is thrown away; only whether LoadXml raised an exception matters.
    try {
        fw::XmlDocument parsed;
        parsed.LoadXml(doc);
        return true;
    } catch (const fw::RuntimeException&) {
        return false;
    }
}

}   // namespace

MacPADVersionCheckSocket::MacPADVersionCheckSocket()
{
    // The base class's event slots are tied to this object's methods; arguments the handlers do
    // not need are dropped here.
    HTTPSocket::SendProgress = [this](int64_t sent, int64_t left) { HTTP_SendProgress(sent, left); };
    HTTPSocket::DownloadComplete = [this](std::string, int32_t, fw::HTTPHeaders) { HTTP_DownloadComplete(); };
    HTTPSocket::Error = [this](int32_t code) { HTTP_Error(code); };
    HTTPSocket::PageReceived = [this](std::string, int32_t status, fw::HTTPHeaders, std::string content) {
        HTTP_PageReceived(content, status);
    };
}

void MacPADVersionCheckSocket::CheckVersion(const std::string& url, const std::string& currentVersion)
{
    // Both versions are lowercased before they are compared, so "1.0B2" and "1.0b2" count as
    // equal.
    pCurrentVersion = fw::Lowercase(currentVersion);
    pNewVersion.clear();
    pReleaseNotes.clear();
    pErrorMessage.clear();
    pServerUnreachable = false;
    // Missing arguments finish the check at once, so Finished can run before CheckVersion returns.
    if (url.empty()) {
        returnError(kMissingArgument, "URL was not given");
        return;
    }
    if (currentVersion.empty()) {
        returnError(kMissingArgument, "Current version was not given");
        return;
    }
    Get(url);
}

// Ends a check, with a good result as well as a failure. The message is stored before Finished
// runs, so it can be read there. Close comes before Finished, so a new check started from Finished
// is not closed by this one.
void MacPADVersionCheckSocket::returnError(int32_t code, const std::string& message)
{
    pErrorMessage = message;
    Close();
    Finished(code);
}

void MacPADVersionCheckSocket::HTTP_Error(int32_t code)
{
    // A lost connection neither ends the check nor changes its results.
    if (code == kErrorLostConnection) return;
    // Set before returnError, because Finished runs inside that call. Other socket errors leave it
    // false.
    pServerUnreachable =
        code == kErrorNetwork || code == kErrorAddressInvalid || code == kErrorRefused || code == kErrorTimedOut;
    returnError(kSocketError, "Socket error " + std::to_string(code));
}

// Reads the first <string> after the key, up to the next "<". The callers pass the key with its
// surrounding ">" and "<", so ">productVersion<" does not match a longer key name. On failure
// `value` is left as it was, and the callers clear it themselves.
bool MacPADVersionCheckSocket::StringAfterKey(const std::string& doc, const std::string& key, std::string& value)
{
    const size_t k = FindCI(doc, key, 0);
    if (k == npos) return false;
    const size_t s = FindCI(doc, "<string>", k);
    if (s == npos) return false;
    // 8 is the length of "<string>".
    const size_t start = s + 8;
    const size_t end = FindCI(doc, "<", start);
    if (end == npos) return false;
    value = translateEntities(doc.substr(start, end - start));
    return true;
}

void MacPADVersionCheckSocket::HTTP_PageReceived(const std::string& content, int32_t httpStatus)
{
    // Only 404 is singled out; a page with another status is judged by its content.
    if (httpStatus == 404) {
        returnError(kNotValid, "404 error returned from server");
        return;
    }
    // Anything before the XML declaration is skipped, and the offsets below count from there.
    const size_t xml = FindCI(content, "<?xml", 0);
    if (xml == npos || !IsWellFormed(content.substr(xml))) {
        returnError(kNotValid, "File was not valid XML");
        return;
    }
    const std::string doc = content.substr(xml);

    // The version is the one required entry. The steps are those of StringAfterKey, written out so
    // that each missing piece gets its own message.
    const size_t key = FindCI(doc, ">productVersion<", 0);
    if (key == npos) {
        returnError(kNoVersion, "productVersion tag was not found");
        return;
    }
    const size_t open = FindCI(doc, "<string>", key);
    if (open == npos) {
        returnError(kNoVersion, "string key after productVersion tag was not found");
        return;
    }
    const size_t close = FindCI(doc, "<", open + 8);
    if (close == npos) {
        returnError(kNoVersion, "The closing tag for the version string was not found");
        return;
    }
    pNewVersion = fw::Lowercase(translateEntities(doc.substr(open + 8, close - open - 8)));

    // The notes and the product page are optional: without them the field is emptied and the check
    // goes on.
    if (!StringAfterKey(doc, ">productReleaseNotes<", pReleaseNotes)) pReleaseNotes.clear();
    if (!StringAfterKey(doc, ">productPageURL<", pProductPageURL)) pProductPageURL.clear();

    pDownloadURLs.Clear();
    const size_t dl = FindCI(doc, ">productDownloadURL<", 0);
    // Each search runs only if the one before it succeeded, so a missing key or an unclosed array
    // simply leaves the list empty. 7 is the length of "<array>".
    const size_t arrayOpen = dl == npos ? npos : FindCI(doc, "<array>", dl);
    const size_t arrayClose = arrayOpen == npos ? npos : FindCI(doc, "</array>", arrayOpen + 7);
    if (arrayClose != npos) {
        // Cut down to the array's content, so that strings of later keys are not taken for
        // download addresses.
        const std::string list = doc.substr(arrayOpen + 7, arrayClose - arrayOpen - 7);
        size_t s = FindCI(list, "<string>", 0);
        size_t e = s == npos ? npos : FindCI(list, "</string>", s + 8);
        while (s != npos && e != npos) {
            pDownloadURLs.Append(translateEntities(list.substr(s + 8, e - s - 8)));
            // The search resumes at the closing tag, which cannot match "<string>" because of its
            // slash. An entry without a closing tag ends the loop and is not added.
            s = FindCI(list, "<string>", e);
            e = s == npos ? npos : FindCI(list, "</string>", s + 8);
        }
    }

    if (compareVersion(pNewVersion, pCurrentVersion)) returnError(kNewVersionFound, "New version found");
    else returnError(kNoNewVersion, "No new version");
}

// The ampersand must come last: "&amp;lt;" then gives "&lt;" as it should, while replacing it
// first would go on to give "<". Other entities stay as they are.
std::string MacPADVersionCheckSocket::translateEntities(const std::string& text)
{
    std::string s = fw::ReplaceAll(text, "&lt;", "<");
    s = fw::ReplaceAll(s, "&gt;", ">");
    s = fw::ReplaceAll(s, "&quot;", "\"");
    return fw::ReplaceAll(s, "&amp;", "&");
}

// Classes a single character or a whole part: 1 for digits, 2 for a string, 3 for a period.
int32_t MacPADVersionCheckSocket::getCharType(const std::string& part)
{
    if (part == ".") return 3;
    return IsDigits(part) ? 1 : 2;
}

// Cuts wherever the kind of character changes: "1.10b2" gives "1", ".", "10", "b", "2". A period
// always stands alone, so ".." gives two parts.
void MacPADVersionCheckSocket::splitVersion(const std::string& version, fw::Array<std::string>& parts)
{
    parts.Clear();
    std::string part;
    int32_t kind = 0;
    for (char c : version) {
        const int32_t k = getCharType(std::string(1, c));
        if (!part.empty() && (k != kind || kind == 3)) {
            parts.Append(part);
            part.clear();
        }
        part += c;
        kind = k;
    }
    // The last part has no change after it to push it out. An empty version therefore gives one
    // empty part, never an empty list.
    parts.Append(part);
}

// True only when newVersion is strictly newer. The first differing part decides: "1.10" beats
// "1.9" because 10 is larger than 9 as a number.
bool MacPADVersionCheckSocket::compareVersion(const std::string& newVersion, const std::string& currentVersion)
{
    fw::Array<std::string> a, b;
    splitVersion(newVersion, a);
    splitVersion(currentVersion, b);
    const int64_t common = std::min(a.Count(), b.Count());
    for (int64_t i = 0; i < common; ++i) {
        const int32_t ka = getCharType(a[i]), kb = getCharType(b[i]);
        // Parts of different kinds go by Rank: "1.0.1" beats "1.0b1", since a period ranks above a
        // string.
        if (ka != kb) return Rank(ka) > Rank(kb);
        if (ka == 1) {
            if (const int c = CompareNumbers(a[i], b[i]); c != 0) return c > 0;
        } else if (ka == 2) {
            if (const int c = a[i].compare(b[i]); c != 0) return c > 0;
        }
    }
    if (a.Count() == b.Count()) return false;
    // The first part only the longer version has: a period or a number makes it the newer,
    // a string (a suffix such as b2) the older.
    const bool newIsLonger = a.Count() > b.Count();
    // `common` is the index of the first part beyond the shorter version. "1.0.1" against "1.0"
    // finds "." and is newer; "1.0" against "1.0b2" finds "b" in the current version, so the new
    // one wins.
    const int32_t extra = getCharType(newIsLonger ? a[common] : b[common]);
    return extra == 2 ? !newIsLonger : newIsLonger;
}

// The index counts from 0; one outside the list gives an empty text.
std::string MacPADVersionCheckSocket::DownloadURL(int32_t index) const
{
    return index >= 0 && index < pDownloadURLs.Count() ? pDownloadURLs[index] : std::string();
}

bool MacPADVersionCheckSocket::IsAllowedProductPage(const std::string& url)
{
    const std::string scheme = "https://";
    // Needs at least one character after the scheme, so an empty address, as left by a page
    // without the key, is refused here.
    if (url.size() <= scheme.size() || !fw::EqualsCI(url.substr(0, scheme.size()), scheme)) return false;
    // Refuses spaces, control characters and backslashes anywhere in the address, as programs
    // differ in how they read them.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F || c == '\\') return false;
    // The authority runs to the first "/", "?" or "#", or to the end. It is compared whole, so a
    // port or a user name before the host makes the address fail.
    const size_t end = url.find_first_of("/?#", scheme.size());
    const std::string authority = url.substr(scheme.size(), end == npos ? npos : end - scheme.size());
    return fw::EqualsCI(authority, MakerSite::kHost);
}

void MacPADVersionCheckSocket::OpenProductPage() const
{
    // ShowURL is reached only for an allowed address; a refused one and one the desktop cannot
    // open both end in a beep.
    if (!IsAllowedProductPage(pProductPageURL) || !fw::ShowURL(pProductPageURL)) fw::Beep();
}
