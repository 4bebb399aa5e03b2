// Application preferences: domains in memory, stored as XML property lists.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <string>

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>
#include <QXmlStreamWriter>

#include "platform/corefoundation/CFInternal.h"
#include "platform/corefoundation/CFPreferences.h"

using namespace cfimpl;

// A handle the table never hands out, so it can stand for "the current application".
const CFStringRef kCFPreferencesCurrentApplication = 0xFFFFFF00u;

namespace {

bool WriteValue(QXmlStreamWriter& w, CFTypeRef v)
{
    if (auto s = Lookup<StringObj>(v)) {
        w.writeTextElement("string", ToQString(s->s));
    } else if (auto n = Lookup<NumberObj>(v)) {
        if (n->isFloat) w.writeTextElement("real", QString::number(n->d, 'g', 17));
        else w.writeTextElement("integer", QString::number(n->i));
    } else if (auto b = Lookup<BooleanObj>(v)) {
        w.writeEmptyElement(b->value ? "true" : "false");
    } else if (auto d = Lookup<DataObj>(v)) {
        QByteArray bytes(reinterpret_cast<const char*>(d->bytes.data()), static_cast<qsizetype>(d->bytes.size()));
        w.writeTextElement("data", QString::fromLatin1(bytes.toBase64()));
    } else if (auto t = Lookup<DateObj>(v)) {
        QDateTime at = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t->time + kCFAbsoluteTimeIntervalSince1970),
                                                     QTimeZone::utc());
        w.writeTextElement("date", at.toString(Qt::ISODate));
    } else if (auto a = Lookup<ArrayObj>(v)) {
        w.writeStartElement("array");
        for (CFTypeRef e : a->values)
            if (!WriteValue(w, e)) return false;
        w.writeEndElement();
    } else if (auto dict = Lookup<DictionaryObj>(v)) {
        w.writeStartElement("dict");
        for (const auto& [key, value] : dict->entries) {
            auto k = Lookup<StringObj>(key);
            if (!k) return false;
            w.writeTextElement("key", ToQString(k->s));
            if (!WriteValue(w, value)) return false;
        }
        w.writeEndElement();
    } else {
        return false;
    }
    return true;
}

// A copy that shares nothing with the original (containers included).
CFPropertyListRef DeepCopy(CFPropertyListRef value)
{
    CFDataRef xml = CFPropertyListCreateXMLData(kCFAllocatorDefault, value);
    if (!xml) return 0;
    CFPropertyListRef copy = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, xml, kCFPropertyListImmutable, nullptr);
    CFRelease(xml);
    return copy;
}

std::string ConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : "/") + "/.config";
}

std::string DomainName(CFStringRef applicationID)
{
    std::string name;
    if (applicationID == kCFPreferencesCurrentApplication) {
        name = StringUtf8(CFBundleGetIdentifier(CFBundleGetMainBundle()));
        if (name.empty() && QCoreApplication::instance()) name = QCoreApplication::applicationName().toStdString();
    } else {
        name = StringUtf8(applicationID);
    }
    // The domain names one file inside the folder, nothing else.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return {};
    return name;
}

// Which file a domain was read from, as far as a stat tells: any change of the file, in place
// or by a rename over it, gives another stamp.
struct FileStamp {
    bool known = false;    // false: read the file again at the next synchronize
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& o) const
    {
        return known && o.known && exists == o.exists &&
               (!exists || (device == o.device && inode == o.inode && size == o.size &&
                            modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
                            changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec));
    }
};

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

FileStamp StampOf(const struct stat& st)
{
    FileStamp s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    s.changed = st.st_ctim;
    // The kernel stamps changes with its coarse clock: a file changed within the clock tick it was
    // looked at in could change again in that tick under the same times, so such a stamp is not
    // trusted and the file is read again next time.
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    s.known = Before(std::max(s.modified, s.changed, Before), now);
    return s;
}

FileStamp Missing()
{
    FileStamp s;
    s.known = true;
    return s;
}

// The file's stamp now: missing, or not known when it cannot be looked at.
FileStamp CurrentStamp(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return StampOf(st);
    return errno == ENOENT ? Missing() : FileStamp{};
}

struct Domain {
    CFMutableDictionaryRef stored = 0;                 // as last read or written
    std::map<std::string, CFPropertyListRef> pending;  // key -> owned value, 0 removes
    bool broken = false;                               // the file held no dictionary
    FileStamp read;                                    // the file `stored` was read from
};

struct Store {
    std::mutex mutex;
    std::map<std::string, Domain> domains;   // by file path
};

int g_reads = 0;

Store& TheStore()
{
    static Store store;
    return store;
}

void Load(const std::string& path, Domain& d)
{
    if (d.stored) CFRelease(d.stored);
    d.stored = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks);
    d.broken = false;
    d.read = FileStamp{};
    QFile f(QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))));
    if (!f.exists()) {
        d.read = Missing();
        return;
    }
    if (!f.open(QIODevice::ReadOnly)) return;
    // Stamped before reading: a change while it is read gives the next synchronize another stamp.
    if (struct stat st {}; ::fstat(f.handle(), &st) == 0) d.read = StampOf(st);
    ++g_reads;
    QByteArray bytes = f.read(16 * 1024 * 1024);
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.constData()), bytes.size());
    CFPropertyListRef root = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListImmutable, nullptr);
    CFRelease(data);
    if (root && CFGetTypeID(root) == CFDictionaryGetTypeID()) {
        CFRelease(d.stored);
        d.stored = CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, root);
    } else {
        d.broken = true;
    }
    if (root) CFRelease(root);
}

// The domain of the file, read on first use; nullptr when the identifier names no file.
Domain* Open(CFStringRef applicationID, std::string* pathOut)
{
    std::string name = DomainName(applicationID);
    if (name.empty()) return nullptr;
    std::string path = ConfigFolder() + "/" + name + ".plist";
    Domain& d = TheStore().domains[path];
    if (!d.stored) Load(path, d);
    if (pathOut) *pathOut = path;
    return &d;
}

bool Write(const std::string& path, CFDictionaryRef values, bool broken)
{
    QString file = QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (broken && QFile::exists(file))
        QFile::rename(file, file + QStringLiteral(".bad-%1").arg(static_cast<qint64>(std::time(nullptr))));
    CFDataRef xml = CFPropertyListCreateXMLData(kCFAllocatorDefault, values);
    if (!xml) return false;
    QSaveFile out(file);
    bool ok = out.open(QIODevice::WriteOnly) &&
              out.write(reinterpret_cast<const char*>(CFDataGetBytePtr(xml)), CFDataGetLength(xml)) == CFDataGetLength(xml) &&
              out.commit();
    CFRelease(xml);
    return ok;
}

}  // namespace

CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef propertyList)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement("plist");
    w.writeAttribute("version", "1.0");
    if (!WriteValue(w, propertyList)) return 0;
    w.writeEndElement();
    w.writeEndDocument();
    return CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.constData()), bytes.size());
}

CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID)
{
    if (!Lookup<StringObj>(key)) return 0;
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    Domain* d = Open(applicationID, nullptr);
    if (!d) return 0;
    auto p = d->pending.find(StringUtf8(key));
    if (p != d->pending.end()) return p->second ? DeepCopy(p->second) : 0;
    CFTypeRef v = CFDictionaryGetValue(d->stored, key);
    return v ? DeepCopy(v) : 0;
}

void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID)
{
    if (!Lookup<StringObj>(key)) return;
    CFPropertyListRef copy = value ? DeepCopy(value) : 0;
    if (value && !copy) return;
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    Domain* d = Open(applicationID, nullptr);
    if (!d) {
        if (copy) CFRelease(copy);
        return;
    }
    auto [it, added] = d->pending.emplace(StringUtf8(key), copy);
    if (!added) {
        if (it->second) CFRelease(it->second);
        it->second = copy;
    }
}

Boolean CFPreferencesAppSynchronize(CFStringRef applicationID)
{
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    std::string path;
    Domain* d = Open(applicationID, &path);
    if (!d) return false;
    // What another writer stored meanwhile, with this process's changes over it. A file unchanged
    // since it was read holds nothing new.
    if (!(CurrentStamp(path) == d->read)) Load(path, *d);
    if (d->pending.empty()) return true;
    for (const auto& [key, value] : d->pending) {
        CFStringRef k = MakeStringUtf8(key);
        if (value) CFDictionarySetValue(d->stored, k, value);
        else CFDictionaryRemoveValue(d->stored, k);
        CFRelease(k);
    }
    // Written or not, the file is read again next time: another writer may have come between.
    d->read = FileStamp{};
    if (!Write(path, d->stored, d->broken)) return false;
    d->broken = false;
    for (auto& [key, value] : d->pending)
        if (value) CFRelease(value);
    d->pending.clear();
    return true;
}

void CFPreferencesResetForTesting()
{
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    for (auto& [path, d] : TheStore().domains) {
        if (d.stored) CFRelease(d.stored);
        for (auto& [key, value] : d.pending)
            if (value) CFRelease(value);
    }
    TheStore().domains.clear();
}

int CFPreferencesFileReadsForTesting()
{
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    return g_reads;
}
