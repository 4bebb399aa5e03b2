// XML property lists. The document is read into a plain tree first and turned into
// objects only when all of it parsed, so a fault leaves nothing behind. No DTD is
// read and no entity beyond the five predefined ones is expanded: a document that
// declares entities, or refers to one it did not declare, is refused.

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <QXmlStreamReader>

#include "platform/corefoundation/CFInternal.h"

using namespace cfimpl;

namespace {

// Turns property-list bytes into CF objects in two passes. Parser pulls tokens from one
// QXmlStreamReader and builds a tree of Nodes: Parse finds the top-level value, Value handles one
// element and calls itself for nested ones, and NextChild and Text move the reader on. They share
// that reader's position, so each value must end on its own end tag. Faults go through Fail and
// end the parse. Materialize then walks the finished tree and applies the mutability option. In a
// Node, `kind` decides which of the other fields hold data.
struct Node {
    enum Kind { String, Data, Date, Integer, Real, True, False, Array, Dict } kind = String;
    QString text;
    QByteArray bytes;
    // Holds the value of a Real, or for a Date the seconds since 2001-01-01 UTC.
    double number = 0.0;
    int64_t integer = 0;
    std::vector<std::pair<QString, std::unique_ptr<Node>>> entries;   // dict
    std::vector<std::unique_ptr<Node>> items;                         // array
};

class Parser {
public:
    explicit Parser(const QByteArray& xml) : r_(xml) { r_.setNamespaceProcessing(false); }

    // Accepts a value inside <plist> as well as a bare one, such as a document that is just
    // <string>a</string>. End tags, comments and white space outside the value are passed over.
    std::unique_ptr<Node> Parse()
    {
        std::unique_ptr<Node> root;
        bool inPlist = false;
        while (!failed_ && !r_.atEnd()) {
            auto tok = r_.readNext();
            if (tok == QXmlStreamReader::DTD) {
                // A DOCTYPE line that declares no entities is let through.
                if (!r_.entityDeclarations().isEmpty()) return Fail("entity declarations are not allowed");
                continue;
            }
            if (tok == QXmlStreamReader::EntityReference) return Fail("undeclared entity reference");
            if (tok == QXmlStreamReader::StartElement) {
                // Only the first <plist> is a wrapper. A second one inside it goes to Value and is
                // refused as an unknown element.
                if (!root && !inPlist && r_.name() == u"plist") {
                    inPlist = true;
                    continue;
                }
                if (root) return Fail("more than one top-level value");
                root = Value();
                // Value has already recorded the reason through Fail.
                if (!root) return nullptr;
                continue;
            }
            if (tok == QXmlStreamReader::Characters && !r_.isWhitespace()) return Fail("text outside a value");
        }
        // The loop also ends when the reader meets malformed XML, so the end of input alone does
        // not mean success.
        if (r_.hasError()) return Fail(r_.errorString().toStdString());
        if (failed_) return nullptr;
        if (!root) return Fail("no value in the property list");
        return root;
    }

    const std::string& Error() const { return error_; }

private:
    // Keeps only the first fault, with the reader's position at that moment; later calls on the
    // way out leave the message as it is. It returns null so that a caller can report and leave in
    // one statement.
    std::unique_ptr<Node> Fail(const std::string& what)
    {
        if (!failed_) {
            failed_ = true;
            error_ = "XML parse error at line " + std::to_string(r_.lineNumber()) + ", column " +
                     std::to_string(r_.columnNumber()) + ": " + what;
        }
        return nullptr;
    }

    // The text of a leaf element; the reader stands on its start tag.
    bool Text(QString& out)
    {
        // The dict case uses one string for all its keys; without this, keys a and b would arrive
        // as "a" and "ab".
        out.clear();
        while (!r_.atEnd()) {
            auto tok = r_.readNext();
            switch (tok) {
            case QXmlStreamReader::Characters:
                // Text can come in several pieces: a<!--x-->b gives "ab".
                out += r_.text();
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                break;
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::EntityReference:
                Fail("undeclared entity reference");
                return false;
            case QXmlStreamReader::Invalid:
                Fail(r_.errorString().toStdString());
                return false;
            default:
                // name_ is the element opened last, which is the leaf being read here.
                Fail("unexpected element inside <" + name_ + ">");
                return false;
            }
        }
        Fail(r_.hasError() ? r_.errorString().toStdString() : "unexpected end of document");
        return false;
    }

    // Next start tag inside the current container: true with the reader on it, false at
    // the container's end tag (or on a fault, with failed_ set).
    bool NextChild()
    {
        while (!r_.atEnd()) {
            auto tok = r_.readNext();
            switch (tok) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
                return false;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                break;
            case QXmlStreamReader::Characters:
                // Indentation between elements arrives as characters too and is no fault.
                if (!r_.isWhitespace()) {
                    Fail("text between values");
                    return false;
                }
                break;
            case QXmlStreamReader::EntityReference:
                Fail("undeclared entity reference");
                return false;
            default:
                Fail(r_.hasError() ? r_.errorString().toStdString() : "unexpected token");
                return false;
            }
        }
        Fail(r_.hasError() ? r_.errorString().toStdString() : "unexpected end of document");
        return false;
    }

    // Called with the reader on a start tag; on success it leaves the reader on the matching end
    // tag, which is what the loops over NextChild rely on.
    std::unique_ptr<Node> Value()
    {
        // Bounds the recursion here and, as it follows the same tree, in Materialize: 512 levels
        // pass, the 513th is refused. A fault returns without counting down again, which does no
        // harm because the parse ends there.
        if (++depth_ > 512) return Fail("values nested too deeply");
        auto n = std::make_unique<Node>();
        name_ = r_.name().toString().toStdString();
        // A local copy, since nested calls overwrite name_.
        const QString tag = r_.name().toString();
        QString text;
        if (tag == u"dict") {
            n->kind = Node::Dict;
            while (NextChild()) {
                // This also catches two values after one key, because the second stands where a
                // key is due.
                if (r_.name() != u"key") return Fail("a <dict> entry must start with <key>");
                name_ = "key";
                if (!Text(text)) return nullptr;
                // NextChild returns false both for a fault and for the end of the dictionary; only
                // the second still needs a message.
                if (!NextChild()) return failed_ ? nullptr : Fail("a <key> without a value");
                auto v = Value();
                if (!v) return nullptr;
                // Entries stay in document order, and a repeated key is not refused here.
                n->entries.emplace_back(text, std::move(v));
            }
        } else if (tag == u"array") {
            n->kind = Node::Array;
            while (NextChild()) {
                auto v = Value();
                if (!v) return nullptr;
                n->items.push_back(std::move(v));
            }
        } else if (tag == u"string") {
            n->kind = Node::String;
            if (!Text(n->text)) return nullptr;
        } else if (tag == u"data") {
            n->kind = Node::Data;
            if (!Text(text)) return nullptr;
            QByteArray b64 = text.toLatin1();
            // Encoded data is often wrapped and indented, and the strict decoder below would stop
            // at white space. "AQ", a line break and "ID" become "AQID", the bytes 1, 2, 3.
            b64.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
            auto res = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
            if (!res) return Fail("<data> is not valid base64");
            n->bytes = *res;
        } else if (tag == u"date") {
            n->kind = Node::Date;
            if (!Text(text)) return nullptr;
            QDateTime dt = QDateTime::fromString(text.trimmed(), Qt::ISODate);
            if (!dt.isValid()) return Fail("<date> is not an ISO 8601 date");
            // A date without a zone is parsed as local time. Its digits are kept and read as UTC,
            // so the result does not depend on the machine's zone.
            if (dt.timeSpec() == Qt::LocalTime) dt.setTimeZone(QTimeZone::utc());
            // Moves from Unix time to the 2001 epoch: 2001-01-01T00:00:10Z is 978307210 seconds,
            // less 978307200, which gives 10.
            n->number = static_cast<double>(dt.toMSecsSinceEpoch()) / 1000.0 - kCFAbsoluteTimeIntervalSince1970;
        } else if (tag == u"integer") {
            n->kind = Node::Integer;
            if (!Text(text)) return nullptr;
            bool ok = false;
            QString t = text.trimmed();
            bool neg = t.startsWith(u'-');
            // The sign is taken off so that the hex prefix can be seen behind it: "-0x1F" leaves
            // "0x1F", read as 31 and stored as -31.
            QString digits = neg || t.startsWith(u'+') ? t.mid(1) : t;
            if (digits.startsWith(u"0x") || digits.startsWith(u"0X")) {
                // Read as unsigned so that all 64 bits can be given: 0xFFFFFFFFFFFFFFFF becomes
                // -1.
                qulonglong v = digits.mid(2).toULongLong(&ok, 16);
                n->integer = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
            } else {
                // Parsed with its sign, so the smallest int64 fits; a number out of range clears
                // `ok` and is refused.
                n->integer = t.toLongLong(&ok, 10);
            }
            if (!ok) return Fail("<integer> is not a number");
        } else if (tag == u"real") {
            n->kind = Node::Real;
            if (!Text(text)) return nullptr;
            bool ok = false;
            // Lower case lets "NaN" and "-INF" match the names below.
            QString t = text.trimmed().toLower();
            if (t == u"nan") {
                n->number = std::numeric_limits<double>::quiet_NaN();
                ok = true;
            } else if (t == u"inf" || t == u"+inf" || t == u"infinity") {
                n->number = HUGE_VAL;
                ok = true;
            } else if (t == u"-inf" || t == u"-infinity") {
                n->number = -HUGE_VAL;
                ok = true;
            } else n->number = t.toDouble(&ok);
            if (!ok) return Fail("<real> is not a number");
        } else if (tag == u"true" || tag == u"false") {
            n->kind = tag == u"true" ? Node::True : Node::False;
            // Needed although no text is expected: it moves the reader to the end tag, which the
            // reader reports even for <true/>.
            if (!Text(text)) return nullptr;
            if (!text.trimmed().isEmpty()) return Fail("<" + name_ + "> must be empty");
        } else {
            return Fail("unknown element <" + tag.toStdString() + ">");
        }
        --depth_;
        return n;
    }

    QXmlStreamReader r_;
    bool failed_ = false;
    std::string error_;
    std::string name_;
    int depth_ = 0;
};

// Returns a reference the caller must release, whatever the kind. `mut` is passed down unchanged,
// so nested containers and leaves get the same mutability as the root.
CFTypeRef Materialize(const Node& n, CFOptionFlags mut)
{
    // True for either mutable option; `leaves` needs the stronger one, which covers strings and
    // data too.
    const bool containers = mut != kCFPropertyListImmutable;
    const bool leaves = mut == kCFPropertyListMutableContainersAndLeaves;
    switch (n.kind) {
    case Node::String: {
        CFStringRef s = MakeString(FromQString(n.text), leaves);
        return s;
    }
    case Node::Data: {
        auto bytes = reinterpret_cast<const UInt8*>(n.bytes.constData());
        if (!leaves) return CFDataCreate(0, bytes, n.bytes.size());
        CFMutableDataRef d = CFDataCreateMutable(0, 0);
        CFDataAppendBytes(d, bytes, n.bytes.size());
        return d;
    }
    case Node::Date:
        return CFDateCreate(0, n.number);
    case Node::Integer:
        return MakeInt64(n.integer);
    case Node::Real:
        return MakeDouble(n.number);
    case Node::True:
        // The constants are shared; the retain balances the release that the caller makes as for
        // other values.
        return CFRetain(kCFBooleanTrue);
    case Node::False:
        return CFRetain(kCFBooleanFalse);
    case Node::Array: {
        // Filled as a mutable array in every case; for the immutable option a frozen copy is
        // returned and this one released.
        CFMutableArrayRef a = CFArrayCreateMutable(0, 0, &kCFTypeArrayCallBacks);
        for (const auto& item : n.items) {
            CFTypeRef v = Materialize(*item, mut);
            CFArrayAppendValue(a, v);
            // The array retains what it holds, so the reference from Materialize is given up here.
            CFRelease(v);
        }
        if (containers) return a;
        CFArrayRef frozen = CFArrayCreateCopy(0, a);
        CFRelease(a);
        return frozen;
    }
    case Node::Dict: {
        CFMutableDictionaryRef d =
            CFDictionaryCreateMutable(0, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        for (const auto& [key, value] : n.entries) {
            CFStringRef k = MakeString(FromQString(key));
            CFTypeRef v = Materialize(*value, mut);
            CFDictionarySetValue(d, k, v);
            CFRelease(v);
            CFRelease(k);
        }
        if (containers) return d;
        CFDictionaryRef frozen = CFDictionaryCreateCopy(0, d);
        CFRelease(d);
        return frozen;
    }
    }
    return 0;
}

}   // namespace

CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef xmlData, CFOptionFlags mutabilityOption,
                                                  CFStringRef* errorString)
{
    // Cleared first, so the caller finds 0 after success. After a failure it holds a string that
    // the caller owns.
    if (errorString) *errorString = 0;
    auto d = Lookup<DataObj>(xmlData);
    // NULL and handles of other types end here as well.
    if (!d) {
        if (errorString) *errorString = MakeStringUtf8("no data to parse");
        return 0;
    }
    QByteArray xml(reinterpret_cast<const char*>(d->bytes.data()), static_cast<qsizetype>(d->bytes.size()));
    Parser parser(xml);
    auto root = parser.Parse();
    if (!root) {
        if (errorString) *errorString = MakeStringUtf8(parser.Error());
        return 0;
    }
    return Materialize(*root, mutabilityOption);
}
