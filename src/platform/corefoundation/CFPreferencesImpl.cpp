// Application preferences: domains in memory, stored as XML property lists.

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
#include <QTimeZone>
#include <QXmlStreamWriter>

#include "platform/corefoundation/CFInternal.h"
#include "platform/corefoundation/CFPreferences.h"
#include "platform/fw/fsys/Renaming.h"
#include "platform/fw/fsys/Stat.h"

using namespace cfimpl;

// A handle the table never hands out, so it can stand for "the current application".
const CFStringRef kCFPreferencesCurrentApplication = 0xFFFFFF00u;

namespace {

// Tries each property-list type in turn and calls itself for the values inside arrays and
// dictionaries. The first value of another type makes it return false at once, through all levels.
// Elements already opened then stay open in the writer, so the caller must throw its output away.
bool WriteValue(QXmlStreamWriter& w, CFTypeRef v)
{
    if (auto s = Lookup<StringObj>(v)) {
        w.writeTextElement("string", ToQString(s->s));
    } else if (auto n = Lookup<NumberObj>(v)) {
        // 17 significant digits are enough to read the same double back: 0.1 is written as
        // 0.10000000000000001.
        if (n->isFloat) w.writeTextElement("real", QString::number(n->d, 'g', 17));
        else w.writeTextElement("integer", QString::number(n->i));
    } else if (auto b = Lookup<BooleanObj>(v)) {
        w.writeEmptyElement(b->value ? "true" : "false");
    } else if (auto d = Lookup<DataObj>(v)) {
        QByteArray bytes(reinterpret_cast<const char*>(d->bytes.data()), static_cast<qsizetype>(d->bytes.size()));
        w.writeTextElement("data", QString::fromLatin1(bytes.toBase64()));
    } else if (auto t = Lookup<DateObj>(v)) {
        // The stored time counts from 2001-01-01 UTC, so the offset is added to get Unix seconds,
        // and the cast drops the fraction: 10.7 becomes 978307210.7, then 978307210, written as
        // 2001-01-01T00:00:10Z.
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
            // A dictionary object may have keys of other types, but a <key> element holds only
            // text.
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
    // The round trip through XML both copies and checks: a value that cannot be written gives no
    // XML, and the result is 0. The copy is immutable whatever the original was, and the caller
    // owns it.
    CFDataRef xml = CFPropertyListCreateXMLData(kCFAllocatorDefault, value);
    if (!xml) return 0;
    CFPropertyListRef copy =
        CFPropertyListCreateFromXMLData(kCFAllocatorDefault, xml, kCFPropertyListImmutable, nullptr);
    CFRelease(xml);
    return copy;
}

// Read from the environment at each Open, so a changed variable leads to another path and with it
// to another Domain.
std::string ConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, since it would depend on the working directory. With
    // HOME=/home/u the result is then /home/u/.config.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : "/") + "/.config";
}

// Gives the file name without its extension, or an empty string, which Open takes as "no such
// domain".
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

// Reads look in `pending` first and then in `stored`, so a change is visible before it reaches the
// file. The struct has no destructor: whoever drops a Domain must release its handles first.
struct Domain {
    // Nonzero also marks the domain as loaded; Open calls Load only while it is 0.
    CFMutableDictionaryRef stored = 0;                  // as last read or written
    std::map<std::string, CFPropertyListRef> pending;   // key -> owned value, 0 removes
    bool broken = false;                                // the file held no dictionary
    fw::fsys::ChangeStamp read;                         // the file `stored` was read from
};

// The mutex guards the domains and g_reads. The helpers in this namespace do not lock, so the
// public functions hold the mutex while they use a Domain. It is not recursive: none of them may
// call another while holding it.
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

// Replaces `stored` and leaves `pending` alone, so changes not yet written survive a reload. On
// return `stored` is a dictionary, empty when the file gave none.
void Load(const std::string& path, Domain& d)
{
    if (d.stored) CFRelease(d.stored);
    d.stored = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks);
    d.broken = false;
    d.read = {};
    QFile f(QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))));
    if (!f.exists()) {
        // An absent file is stamped as well, which gives CFPreferencesAppSynchronize something to
        // compare with.
        d.read = fw::fsys::StampOfPath(path);
        return;
    }
    if (!f.open(QIODevice::ReadOnly)) return;
    // Stamped before reading: a change while it is read gives the next synchronize another stamp.
    d.read = fw::fsys::StampOf(fw::fsys::StatFd(f.handle()));
    ++g_reads;
    QByteArray bytes = f.read(16 * 1024 * 1024);
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.constData()), bytes.size());
    CFPropertyListRef root =
        CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListImmutable, nullptr);
    CFRelease(data);
    // XML that parses may still hold an array or a string at the top; that counts as broken too.
    if (root && CFGetTypeID(root) == CFDictionaryGetTypeID()) {
        CFRelease(d.stored);
        // The parsed root is immutable, while CFPreferencesAppSynchronize edits `stored` in place,
        // hence the mutable copy.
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
    if (broken && fw::fsys::StatPath(path, true).ok)
        fw::fsys::RenameNoReplace(path, path + ".bad-" + std::to_string(static_cast<int64_t>(std::time(nullptr))));
    CFDataRef xml = CFPropertyListCreateXMLData(kCFAllocatorDefault, values);
    if (!xml) return false;
    // A store reached through a link stays a link: the file it leads to is replaced.
    std::string target;
    // FollowLinks must come first because it fills in `target`; both calls report success as 0.
    bool ok =
        fw::fsys::FollowLinks(path, target) == 0 &&
        fw::fsys::ReplaceFileAtomically(target, std::string_view(reinterpret_cast<const char*>(CFDataGetBytePtr(xml)),
                                                                 static_cast<size_t>(CFDataGetLength(xml)))) == 0;
    // The view passed above points into this object's bytes, so it can be released only now.
    CFRelease(xml);
    return ok;
}

}   // namespace

CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef propertyList)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    // The line breaks and indentation this adds between elements are skipped by the parser's
    // NextChild.
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement("plist");
    w.writeAttribute("version", "1.0");
    // The partial output is in a local buffer and goes away with it.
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
    // A pending entry hides the stored one even when it is 0: with size=5 in the file and a
    // pending removal, the answer is NULL.
    if (p != d->pending.end()) return p->second ? DeepCopy(p->second) : 0;
    CFTypeRef v = CFDictionaryGetValue(d->stored, key);
    return v ? DeepCopy(v) : 0;
}

void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID)
{
    if (!Lookup<StringObj>(key)) return;
    // Done before locking, so other callers need not wait for the conversion.
    CFPropertyListRef copy = value ? DeepCopy(value) : 0;
    // Without this return, a value that cannot be kept would be recorded as 0, which means "remove
    // the key".
    if (value && !copy) return;
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    Domain* d = Open(applicationID, nullptr);
    if (!d) {
        if (copy) CFRelease(copy);
        return;
    }
    // emplace leaves an existing entry untouched, so an older pending value is released and
    // replaced by hand below.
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
    if (!(fw::fsys::StampOfPath(path) == d->read)) Load(path, *d);
    // With nothing to write, no file or folder is created.
    if (d->pending.empty()) return true;
    // If another process stored a=1 and b=2 while a=3 and the removal of b are pending here, the
    // result is a=3 alone.
    for (const auto& [key, value] : d->pending) {
        CFStringRef k = MakeStringUtf8(key);
        if (value) CFDictionarySetValue(d->stored, k, value);
        else CFDictionaryRemoveValue(d->stored, k);
        CFRelease(k);
    }
    // Written or not, the file is read again next time: another writer may have come between.
    d->read = {};
    if (!Write(path, d->stored, d->broken)) return false;
    // The file now holds a dictionary; a flag left set would have the next write move it aside.
    d->broken = false;
    // `stored` keeps its own references, so the pending ones can go. This happens only after a
    // successful write.
    for (auto& [key, value] : d->pending)
        if (value) CFRelease(value);
    d->pending.clear();
    return true;
}

// Pending changes are dropped without being written, and g_reads keeps counting from where it was.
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
