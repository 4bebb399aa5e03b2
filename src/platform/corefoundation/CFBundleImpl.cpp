// Bundles: folders laid out as Contents/{Info.plist,Resources,PlugIns,...}. The main
// bundle is the program's own Contents folder from fw::BundleContentsPath().

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

#include <QLocale>
#include <QStringList>

#include "platform/corefoundation/CFInternal.h"
#include "platform/fw/files/Bundle.h"
#include "platform/fw/fsys/Directory.h"
#include "platform/fw/fsys/Paths.h"

namespace cfimpl {
BundleObj::~BundleObj() { CFRelease(info); }
}   // namespace cfimpl

using namespace cfimpl;

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, CFBundleRef> byPath;   // live bundles by bundle path
    std::string mainContents;
    CFBundleRef main = 0;   // held once by the registry
};

Registry& TheRegistry()
{
    static Registry* r = new Registry();
    return *r;
}

bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

CFBundleRef NewBundle(const std::string& bundlePath, const std::string& contentsPath, bool isMain)
{
    auto b = std::make_shared<BundleObj>();
    b->bundlePath = bundlePath;
    b->contentsPath = contentsPath;
    b->isMain = isMain;
    return Register(b);
}

std::shared_ptr<BundleObj> Bundle(CFBundleRef ref) { return Lookup<BundleObj>(ref); }

CFDictionaryRef InfoDictionary(BundleObj& b)
{
    if (!b.infoLoaded) {
        b.infoLoaded = true;
        std::string xml;
        if (ReadFile(fw::fsys::JoinPath(b.contentsPath, "Info.plist"), xml)) {
            CFDataRef data =
                CFDataCreate(0, reinterpret_cast<const UInt8*>(xml.data()), static_cast<CFIndex>(xml.size()));
            CFPropertyListRef plist = CFPropertyListCreateFromXMLData(0, data, kCFPropertyListImmutable, nullptr);
            CFRelease(data);
            if (CFGetTypeID(plist) == CFDictionaryGetTypeID()) b.info = plist;
            else CFRelease(plist);
        }
    }
    return b.info;
}

CFStringRef InfoString(BundleObj& b, const char* key)
{
    CFDictionaryRef info = InfoDictionary(b);
    if (!info) return 0;
    CFStringRef k = MakeStringUtf8(key);
    CFTypeRef v = CFDictionaryGetValue(info, k);
    CFRelease(k);
    return CFGetTypeID(v) == CFStringGetTypeID() ? v : 0;
}

// One path component that stays inside its folder.
bool SafeComponent(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// A relative folder path without ".." or a leading "/"; "" when there is none.
bool SafeSubPath(const std::string& sub, std::string& out)
{
    out.clear();
    size_t i = 0;
    while (i <= sub.size()) {
        size_t j = sub.find('/', i);
        if (j == std::string::npos) j = sub.size();
        std::string comp = sub.substr(i, j - i);
        if (comp == ".." || comp.find('\0') != std::string::npos) return false;
        if (!comp.empty() && comp != ".") out = out.empty() ? comp : out + "/" + comp;
        i = j + 1;
    }
    return true;
}

std::string ResourcesPath(const BundleObj& b) { return fw::fsys::JoinPath(b.contentsPath, "Resources"); }

std::string ExecutablePath()
{
    std::string buf(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return {};
    buf.resize(static_cast<size_t>(n));
    return buf;
}

CFURLRef DirURL(CFBundleRef bundle, const char* sub)
{
    auto b = Bundle(bundle);
    if (!b) return 0;
    return MakeURL(sub ? fw::fsys::JoinPath(b->contentsPath, sub) : b->contentsPath, true);
}

uint32_t FourCC(CFStringRef s, uint32_t fallback)
{
    if (!s) return fallback;
    std::string t = StringUtf8(s);
    if (t.empty()) return fallback;
    t.resize(4, ' ');
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
           uint32_t(uint8_t(t[3]));
}

// ---- .strings files ----------------------------------------------------------------------

class StringsReader {
public:
    explicit StringsReader(const QString& text) : t_(text) {}

    bool Find(const QString& key, QString& value)
    {
        for (;;) {
            QString k, v;
            if (!Token(k)) return false;
            Skip();
            if (Peek() == u'=') {
                ++i_;
                if (!Token(v)) return false;
                Skip();
            } else {
                v = k;
            }
            if (Peek() != u';') return false;
            ++i_;
            if (k == key) {
                value = v;
                return true;
            }
        }
    }

private:
    QChar Peek() const { return i_ < t_.size() ? t_[i_] : QChar(); }

    void Skip()
    {
        while (i_ < t_.size()) {
            if (t_[i_].isSpace()) {
                ++i_;
                continue;
            }
            if (t_.mid(i_, 2) == u"/*") {
                qsizetype e = t_.indexOf(u"*/", i_ + 2);
                i_ = e < 0 ? t_.size() : e + 2;
                continue;
            }
            if (t_.mid(i_, 2) == u"//") {
                qsizetype e = t_.indexOf(u'\n', i_);
                i_ = e < 0 ? t_.size() : e + 1;
                continue;
            }
            break;
        }
    }

    bool Token(QString& out)
    {
        Skip();
        out.clear();
        if (i_ >= t_.size()) return false;
        if (t_[i_] != u'"') {
            while (i_ < t_.size() && (t_[i_].isLetterOrNumber() || t_[i_] == u'_' || t_[i_] == u'.')) out += t_[i_++];
            return !out.isEmpty();
        }
        ++i_;
        while (i_ < t_.size() && t_[i_] != u'"') {
            QChar c = t_[i_++];
            if (c != u'\\' || i_ >= t_.size()) {
                out += c;
                continue;
            }
            QChar e = t_[i_++];
            switch (e.unicode()) {
            case 'n':
                out += u'\n';
                break;
            case 't':
                out += u'\t';
                break;
            case 'r':
                out += u'\r';
                break;
            case 'U':
            case 'u': {
                bool ok = false;
                uint code = t_.mid(i_, 4).toUInt(&ok, 16);
                if (ok) {
                    out += QChar(static_cast<char16_t>(code));
                    i_ += 4;
                } else {
                    out += e;
                }
                break;
            }
            default:
                out += e;
                break;
            }
        }
        if (i_ >= t_.size()) return false;
        ++i_;
        return true;
    }

    QString t_;
    qsizetype i_ = 0;
};

QStringList LanguageFolders(BundleObj& b)
{
    QStringList langs;
    for (QString l : QLocale::system().uiLanguages()) {
        langs << QString(l).replace(u'-', u'_') << l;
        langs << l.section(u'-', 0, 0);
    }
    if (CFStringRef dev = InfoString(b, "CFBundleDevelopmentRegion")) langs << QString::fromStdString(StringUtf8(dev));
    langs << QStringLiteral("en") << QStringLiteral("English") << QStringLiteral("Base");
    langs.removeDuplicates();
    return langs;
}

}   // namespace

CFTypeID CFBundleGetTypeID() { return kBundleType; }

CFBundleRef CFBundleGetMainBundle()
{
    Registry& r = TheRegistry();
    std::string contents = fw::BundleContentsPath();
    CFBundleRef old = 0;
    CFBundleRef result;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!r.main || contents != r.mainContents || !Lookup<BundleObj>(r.main)) {
            old = Lookup<BundleObj>(r.main) ? r.main : 0;
            r.mainContents = contents;
            r.main = NewBundle(fw::fsys::ParentPath(contents), contents, true);
            r.byPath[fw::fsys::ParentPath(contents)] = r.main;
        }
        result = r.main;
    }
    CFRelease(old);
    return result;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
{
    auto u = Lookup<URLObj>(bundleURL);
    if (!u || !IsDirectory(u->path)) return 0;
    CFBundleGetMainBundle();   // so that the program's own folder answers the main bundle
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byPath.find(u->path);
    if (it != r.byPath.end() && Lookup<BundleObj>(it->second)) return CFRetain(it->second);
    std::string contents = fw::fsys::JoinPath(u->path, "Contents");
    if (!IsDirectory(contents)) contents = u->path;   // a Contents folder itself, or a flat bundle
    CFBundleRef b = NewBundle(u->path, contents, false);
    r.byPath[u->path] = b;
    return b;
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID)
{
    if (!Lookup<StringObj>(bundleID)) return 0;
    CFBundleGetMainBundle();
    std::vector<CFBundleRef> live;
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        for (auto& [path, ref] : r.byPath) live.push_back(ref);
    }
    for (CFBundleRef ref : live)
        if (CFBundleRef b = ref; Bundle(b) && CFEqual(CFBundleGetIdentifier(b), bundleID)) return b;
    return 0;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
    auto b = Bundle(bundle);
    return b ? MakeURL(b->bundlePath, true) : 0;
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) { return DirURL(bundle, "Resources"); }
CFURLRef CFBundleCopyPrivateFrameworksURL(CFBundleRef bundle) { return DirURL(bundle, "Frameworks"); }
CFURLRef CFBundleCopySharedFrameworksURL(CFBundleRef bundle) { return DirURL(bundle, "SharedFrameworks"); }
CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef bundle) { return DirURL(bundle, "PlugIns"); }
CFURLRef CFBundleCopySharedSupportURL(CFBundleRef bundle) { return DirURL(bundle, "SharedSupport"); }
CFURLRef CFBundleCopySupportFilesDirectoryURL(CFBundleRef bundle) { return DirURL(bundle, nullptr); }

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle)
{
    auto b = Bundle(bundle);
    if (!b) return 0;
    if (b->isMain) {
        std::string exe = ExecutablePath();
        return exe.empty() ? 0 : MakeURL(exe, false);
    }
    CFStringRef name = InfoString(*b, "CFBundleExecutable");
    std::string n = StringUtf8(name);
    if (!SafeComponent(n)) return 0;
    std::string path = fw::fsys::JoinPath(fw::fsys::JoinPath(b->contentsPath, "MacOS"), n);
    return PathExists(path) ? MakeURL(path, false) : 0;
}

CFURLRef CFBundleCopyAuxiliaryExecutableURL(CFBundleRef bundle, CFStringRef executableName)
{
    auto b = Bundle(bundle);
    std::string n = StringUtf8(executableName);
    if (!b || !SafeComponent(n)) return 0;
    std::vector<std::string> places;
    if (b->isMain) places.push_back(fw::fsys::ParentPath(ExecutablePath()));
    places.push_back(fw::fsys::JoinPath(b->contentsPath, "MacOS"));
    for (const auto& dir : places) {
        std::string path = fw::fsys::JoinPath(dir, n);
        if (PathExists(path)) return MakeURL(path, false);
    }
    return 0;
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName)
{
    auto b = Bundle(bundle);
    if (!b || !Lookup<StringObj>(resourceName)) return 0;
    std::string name = StringUtf8(resourceName);
    std::string type = StringUtf8(resourceType);
    std::string file = type.empty() ? name : name + "." + type;
    std::string sub;
    if (!SafeComponent(file) || !SafeSubPath(StringUtf8(subDirName), sub)) return 0;
    std::string dir = ResourcesPath(*b);
    if (!sub.empty()) dir = fw::fsys::JoinPath(dir, sub);
    std::string path = fw::fsys::JoinPath(dir, file);
    if (!PathExists(path)) return 0;
    return MakeURL(path, IsDirectory(path));
}

CFArrayRef CFBundleCopyResourceURLsOfType(CFBundleRef bundle, CFStringRef resourceType, CFStringRef subDirName)
{
    auto b = Bundle(bundle);
    std::string sub;
    if (!b || !SafeSubPath(StringUtf8(subDirName), sub)) return 0;
    std::string dir = ResourcesPath(*b);
    if (!sub.empty()) dir = fw::fsys::JoinPath(dir, sub);
    std::string suffix = resourceType ? "." + StringUtf8(resourceType) : std::string();
    std::vector<std::string> names;
    if (int fd = fw::fsys::OpenDirectory(dir); fd >= 0) {
        fw::fsys::ForEachEntry(fd, [&](const fw::fsys::RawEntry& e) {
            if (e.name.size() > suffix.size() && e.name.substr(e.name.size() - suffix.size()) == suffix)
                names.emplace_back(e.name);
        });
        ::close(fd);
    }
    std::sort(names.begin(), names.end());
    CFMutableArrayRef urls = CFArrayCreateMutable(0, 0, &kCFTypeArrayCallBacks);
    for (const auto& n : names) {
        std::string path = fw::fsys::JoinPath(dir, n);
        CFURLRef u = MakeURL(path, IsDirectory(path));
        CFArrayAppendValue(urls, u);
        CFRelease(u);
    }
    CFArrayRef result = CFArrayCreateCopy(0, urls);
    CFRelease(urls);
    return result;
}

CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value, CFStringRef tableName)
{
    auto b = Bundle(bundle);
    if (!b || !Lookup<StringObj>(key)) return 0;
    std::string table = tableName ? StringUtf8(tableName) : std::string("Localizable");
    if (SafeComponent(table + ".strings")) {
        QString k = ToQString(Lookup<StringObj>(key)->s);
        for (const QString& lang : LanguageFolders(*b)) {
            std::string folder = lang.toStdString() + ".lproj";
            if (!SafeComponent(folder)) continue;
            std::string text;
            if (!ReadFile(fw::fsys::JoinPath(fw::fsys::JoinPath(ResourcesPath(*b), folder), table + ".strings"), text))
                continue;
            QString found;
            if (StringsReader(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))).Find(k, found))
                return MakeString(FromQString(found));
        }
    }
    return CFStringCreateCopy(0, Lookup<StringObj>(value) ? value : key);
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle)
{
    auto b = Bundle(bundle);
    return b ? InfoString(*b, "CFBundleIdentifier") : 0;
}

CFStringRef CFBundleGetDevelopmentRegion(CFBundleRef bundle)
{
    auto b = Bundle(bundle);
    return b ? InfoString(*b, "CFBundleDevelopmentRegion") : 0;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle)
{
    auto b = Bundle(bundle);
    return b ? InfoDictionary(*b) : 0;
}

void CFBundleGetPackageInfo(CFBundleRef bundle, uint32_t* packageType, uint32_t* packageCreator)
{
    auto b = Bundle(bundle);
    uint32_t type = 0x424E444C;      // 'BNDL'
    uint32_t creator = 0x3F3F3F3F;   // '????'
    if (b) {
        type = FourCC(InfoString(*b, "CFBundlePackageType"), type);
        creator = FourCC(InfoString(*b, "CFBundleSignature"), creator);
    }
    if (packageType) *packageType = type;
    if (packageCreator) *packageCreator = creator;
}

uint32_t CFBundleGetVersionNumber(CFBundleRef bundle)
{
    // "1.2.3b4" in the classic version layout: major as two BCD digits, minor and bug-fix
    // as one BCD digit each, the stage (development 0x20, alpha 0x40, beta 0x60,
    // release 0x80) and the pre-release number.
    auto b = Bundle(bundle);
    if (!b) return 0;
    std::string v = StringUtf8(InfoString(*b, "CFBundleVersion"));
    if (v.empty()) return 0;
    size_t i = 0;
    auto number = [&](int maxDigits, bool& ok) {
        int n = 0, digits = 0;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
            n = n * 10 + (v[i++] - '0');
            if (++digits > maxDigits) ok = false;
        }
        if (digits == 0) ok = false;
        return n;
    };
    bool ok = true;
    int major = number(2, ok), minor = 0, fix = 0, stage = 0x80, pre = 0;
    if (ok && i < v.size() && v[i] == '.') {
        ++i;
        minor = number(1, ok);
    }
    if (ok && i < v.size() && v[i] == '.') {
        ++i;
        fix = number(1, ok);
    }
    if (ok && i < v.size()) {
        char c = v[i++];
        stage = c == 'd' ? 0x20 : c == 'a' ? 0x40 : c == 'b' ? 0x60 : c == 'f' ? 0x80 : 0;
        if (!stage) ok = false;
        else pre = number(3, ok);
        if (pre > 255) ok = false;
    }
    if (!ok || i != v.size()) return 0;
    return (uint32_t((major / 10) << 4 | (major % 10)) << 24) | (uint32_t(minor) << 20) | (uint32_t(fix) << 16) |
           (uint32_t(stage) << 8) | uint32_t(pre);
}

void* CFBundleGetDataPointerForName(CFBundleRef, CFStringRef) { return nullptr; }
