/*
 * Puts reference-counted wrappers over Qt's DOM, and parses, edits and writes XML through them. A
 * wrapper holds handles to shared DOM data, so navigation makes a new wrapper at every call while
 * an edit made through one shows in the others. Parsing does not use Qt's own DOM loader: a stream
 * reader's tokens are turned into nodes one by one, which lets the loader refuse declarations and
 * deep nesting as they appear, and the finished tree is then tidied. Values set by callers are
 * checked as XML text before conversion to QString, because the conversion itself reports no
 * error.
 */
#include "platform/fw/values/Xml.h"

#include <QByteArray>
#include <QDomComment>
#include <QDomElement>
#include <QDomText>
#include <QString>
#include <QTextStream>
#include <QXmlStreamReader>

namespace fw {

namespace {

// Passing the length keeps embedded zero bytes from cutting the string short. Malformed UTF-8 is
// silently replaced here, so text that must survive unchanged goes through CheckText first.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string S(const QString& s)
{
    QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// A document with its storage made, so that copies of the handle share it.
QDomDocument NewDomDocument()
{
    QDomDocument d;
    // A default QDomDocument is a null handle. The first factory call allocates its data, without
    // which node_ and owner_ would be two null copies that share nothing. The comment node itself
    // is thrown away.
    d.createComment(QString());
    return d;
}

// True for an empty string too. A no-break space (U+00A0) is not XML white space and counts as
// data.
bool IsXmlSpace(const QString& s)
{
    for (QChar c : s)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return false;
    return true;
}

// White space between elements is layout, not data; an element holding only text keeps
// its text, spaces included.
void DropLayoutSpace(QDomNode node)
{
    // One element child is enough to make blank text among the children layout: in <a> <b/> x </a>
    // the first space goes and " x " stays, while <a> </a> keeps its space.
    bool hasElement = false;
    for (QDomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling())
        if (c.isElement()) hasElement = true;
    QDomNode c = node.firstChild();
    while (!c.isNull()) {
        // Fetched before c may be removed, since a removed node no longer has a sibling to go on
        // to.
        QDomNode next = c.nextSibling();
        if (c.isElement()) DropLayoutSpace(c);
        else if (hasElement && c.isText() && !c.isCDATASection() && IsXmlSpace(c.nodeValue())) node.removeChild(c);
        c = next;
    }
}

// The code points of strict UTF-8, one at a time; -1 for a byte sequence that is not one
// (a stray or cut-off byte, an overlong form, a surrogate, a value above U+10FFFF).
class CodePoints {
public:
    explicit CodePoints(const std::string& s) : s_(s) {}
    bool AtEnd() const { return i_ >= s_.size(); }
    // Call only while AtEnd is false: the first byte is read unchecked. After a -1 the position is
    // just past the bytes consumed so far, so callers stop there.
    int32_t Next()
    {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(s_[k]); };
        const unsigned char b = byte(i_++);
        if (b < 0x80) return b;
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (extra == 0 || b > 0xF4) return -1;
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three further bytes. E2 82 AC has extra 2 and starts as 0x2, becomes 0x82 with the
        // second byte and 0x20AC with the third.
        int32_t cp = b & (0x3F >> extra);
        for (int k = 0; k < extra; ++k) {
            if (AtEnd() || (byte(i_) & 0xC0) != 0x80) return -1;
            cp = (cp << 6) | (byte(i_++) & 0x3F);
        }
        // The smallest value that needs each length, which catches overlong forms: C0 80 decodes
        // to 0, below 0x80, and is refused.
        static const int32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
        return cp;
    }

private:
    // Only a reference, so the string must outlive this object.
    const std::string& s_;
    size_t i_ = 0;
};

// The -1 of a malformed sequence falls in no range and is refused with the rest. The last range
// needs no upper limit because Next has already applied it.
bool IsXmlChar(int32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           c >= 0x10000;
}

bool IsNameStartChar(int32_t c)
{
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(int32_t c)
{
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

bool IsXmlName(const std::string& name)
{
    CodePoints cps(name);
    // Still true after the loop only when the name was empty, so "" is refused. "a1" passes and
    // "1a" does not, as a digit may not start a name.
    bool first = true;
    while (!cps.AtEnd()) {
        const int32_t c = cps.Next();
        if (!(first ? IsNameStartChar(c) : IsNameChar(c))) return false;
        first = false;
    }
    return !first;
}

void CheckText(const std::string& text)
{
    if (!IsXmlText(text)) throw XmlException("The text holds characters that XML cannot carry");
}

}   // namespace

bool IsXmlText(const std::string& bytes)
{
    CodePoints cps(bytes);
    while (!cps.AtEnd())
        if (!IsXmlChar(cps.Next())) return false;
    return true;
}

// ---- XmlNode ----------------------------------------------------------------------

XmlNode::XmlNode(const QDomNode& node)
    : node_(node), owner_(node.isDocument() ? node.toDocument() : node.ownerDocument())
{}

XmlNode::~XmlNode() = default;

Ref<XmlNode> XmlNode::Wrap(const QDomNode& node)
{
    // Null in, nil out: this is what gives the navigation methods their answer at the ends of the
    // tree.
    if (node.isNull()) return nullptr;
    if (node.isDocument()) return New<XmlDocument>(node.toDocument());
    if (node.isElement()) return New<XmlElement>(node);
    if (node.isText()) return New<XmlTextNode>(node);   // CDATA sections are text too
    return New<XmlNode>(node);
}

std::string XmlNode::Name() const { return S(node_.nodeName()); }

std::string XmlNode::Value() const { return S(node_.nodeValue()); }

void XmlNode::Value(const std::string& text)
{
    // Checked before the node is touched, so refused text leaves the old value in place.
    CheckText(text);
    node_.setNodeValue(Q(text));
}

int32_t XmlNode::Type() const { return static_cast<int32_t>(node_.nodeType()); }

Ref<XmlNode> XmlNode::Parent() const { return Wrap(node_.parentNode()); }
Ref<XmlNode> XmlNode::FirstChild() const { return Wrap(node_.firstChild()); }
Ref<XmlNode> XmlNode::LastChild() const { return Wrap(node_.lastChild()); }
Ref<XmlNode> XmlNode::NextSibling() const { return Wrap(node_.nextSibling()); }
Ref<XmlNode> XmlNode::PreviousSibling() const { return Wrap(node_.previousSibling()); }

const QDomNodeList& XmlNode::Children() const
{
    if (!haveChildren_) {
        children_ = node_.childNodes();
        haveChildren_ = true;
    }
    return children_;
}

int32_t XmlNode::ChildCount() const { return static_cast<int32_t>(Children().count()); }

Ref<XmlNode> XmlNode::Child(int32_t index) const
{
    if (index < 0) return nullptr;
    return Wrap(Children().item(index));
}

namespace {

// Runs in full before the DOM is changed, so a refused insertion leaves both trees as they were.
void CheckInsertable(const QDomNode& parent, const Ref<XmlNode>& child)
{
    if (!child) throw XmlException("No node to insert");
    const QDomNode& c = child->DomNode();
    QDomDocument parentDoc = parent.isDocument() ? parent.toDocument() : parent.ownerDocument();
    QDomDocument childDoc = c.isDocument() ? c.toDocument() : c.ownerDocument();
    if (c.isDocument()) throw XmlException("A document cannot be inserted into a node");
    if (parentDoc != childDoc) throw XmlException("The node belongs to another document");
    // Climbs from the parent to the top of its tree. Meeting the child on the way means the
    // insertion would close a cycle.
    for (QDomNode p = parent; !p.isNull(); p = p.parentNode())
        if (p == c) throw XmlException("A node cannot be inserted into itself or its descendant");
    // Only a second, different element is refused; the present root may be inserted again, which
    // moves it.
    if (parent.isDocument() && c.isElement() && !parent.toDocument().documentElement().isNull() &&
        parent.toDocument().documentElement() != c)
        throw XmlException("A document has only one root element");
    if (!parent.isElement() && !parent.isDocument() && !parent.isDocumentFragment())
        throw XmlException("This node cannot hold children");
}

}   // namespace

Ref<XmlNode> XmlNode::AppendChild(const Ref<XmlNode>& child)
{
    CheckInsertable(node_, child);
    QDomNode r = node_.appendChild(child->DomNode());
    // Qt reports a refused insertion by a null node, not by an exception.
    if (r.isNull()) throw XmlException("The node cannot be appended here");
    return child;
}

Ref<XmlNode> XmlNode::Insert(const Ref<XmlNode>& newChild, const Ref<XmlNode>& refChild)
{
    if (!refChild) return AppendChild(newChild);
    CheckInsertable(node_, newChild);
    if (refChild->DomNode().parentNode() != node_) throw XmlException("The reference node is not a child of this node");
    QDomNode r = node_.insertBefore(newChild->DomNode(), refChild->DomNode());
    if (r.isNull()) throw XmlException("The node cannot be inserted here");
    return newChild;
}

void XmlNode::RemoveChild(const Ref<XmlNode>& child)
{
    if (!child || child->DomNode().parentNode() != node_) throw XmlException("The node is not a child of this node");
    node_.removeChild(child->DomNode());
}

std::string XmlNode::GetAttribute(const std::string& name) const
{
    if (!node_.isElement()) return {};
    return S(node_.toElement().attribute(Q(name)));
}

void XmlNode::SetAttribute(const std::string& name, const std::string& value)
{
    if (!node_.isElement()) throw XmlException("Only elements have attributes");
    CheckText(value);
    // toElement gives another handle to the same data, so setting on the temporary changes this
    // node.
    node_.toElement().setAttribute(Q(name), Q(value));
}

std::string XmlNode::ToString() const
{
    QString out;
    QTextStream ts(&out);
    node_.save(ts, -1);
    return S(out);
}

Ref<XmlDocument> XmlNode::OwnerDocument() const
{
    if (owner_.isNull()) return nullptr;
    return New<XmlDocument>(owner_);
}

// Compares the identity of the DOM data: two elements with equal content are still different
// nodes.
bool XmlNode::IsSameNode(const Ref<XmlNode>& other) const { return other && node_ == other->DomNode(); }

// ---- XmlDocument --------------------------------------------------------------------

XmlDocument::XmlDocument() : XmlNode(NewDomDocument()) {}

XmlDocument::XmlDocument(const QDomDocument& doc) : XmlNode(doc) {}

Ref<XmlDocument> XmlDocument::Create() { return New<XmlDocument>(); }

void XmlDocument::LoadXml(const std::string& text)
{
    // Clear the content first, so a failed parse leaves an empty document.
    while (!node_.firstChild().isNull()) node_.removeChild(node_.firstChild());

    QXmlStreamReader reader(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    // Prefixes stay part of the names and xmlns stays an ordinary attribute, so a:b is kept as
    // written even when the prefix is not declared.
    reader.setNamespaceProcessing(false);
    QDomNode current = node_;
    // Elements open at this point of the parse. The root makes it 1, so with a limit of 512 the
    // 512th level passes and the 513th fails.
    int depth = 0;
    // Does not return: it drops the partly built tree and throws, so the code after a call is not
    // reached.
    auto fail = [&](const QString& why) {
        while (!node_.firstChild().isNull()) node_.removeChild(node_.firstChild());
        throw XmlException("XML parse error at line " + std::to_string(reader.lineNumber()) + ", column " +
                           std::to_string(reader.columnNumber()) + ": " + S(why));
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // No document type declarations: no entity of any kind is ever defined or expanded.
            fail(QStringLiteral("document type declarations are not accepted"));
            break;
        case QXmlStreamReader::EntityReference:
            fail(QStringLiteral("unresolved entity reference"));
            break;
        case QXmlStreamReader::StartElement: {
            // Deeper trees would only serve to exhaust the stack of the recursive DOM code.
            if (++depth > kMaxXmlDepth) fail(QStringLiteral("elements nested too deeply"));
            QDomElement e = owner_.createElement(reader.qualifiedName().toString());
            // Read through a const list: a mutable one would copy the reader's attribute
            // storage for every element.
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute& a : attributes)
                e.setAttribute(a.qualifiedName().toString(), a.value().toString());
            current.appendChild(e);
            current = e;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            // After the root's end tag this is the document again, which is how the Characters
            // case recognises text outside the root.
            current = current.parentNode();
            break;
        case QXmlStreamReader::Characters:
            if (current.isDocument()) break;   // white space around the root element
            // Kept apart from plain text so that DropLayoutSpace spares it and it is written back
            // as CDATA.
            if (reader.isCDATA()) current.appendChild(owner_.createCDATASection(reader.text().toString()));
            else current.appendChild(owner_.createTextNode(reader.text().toString()));
            break;
        case QXmlStreamReader::Comment:
            current.appendChild(owner_.createComment(reader.text().toString()));
            break;
        default:
            break;   // the XML declaration, processing instructions
        }
    }
    // An error also ends the loop above, so it has to be told from a normal end here.
    if (reader.hasError()) fail(reader.errorString());
    if (owner_.documentElement().isNull()) fail(QStringLiteral("no root element"));
    DropLayoutSpace(node_);
    // Neighbouring text pieces (a text split around a character reference) become one node.
    node_.normalize();
}

Ref<XmlElement> XmlDocument::CreateElement(const std::string& name)
{
    if (!IsXmlName(name)) throw XmlException("\"" + name + "\" is not an element name");
    return New<XmlElement>(owner_.createElement(Q(name)));
}

Ref<XmlTextNode> XmlDocument::CreateTextNode(const std::string& text)
{
    CheckText(text);
    return New<XmlTextNode>(owner_.createTextNode(Q(text)));
}

Ref<XmlNode> XmlDocument::ImportNode(const Ref<XmlNode>& node, bool deep)
{
    if (!node) throw XmlException("No node to import");
    if (node->DomNode().isDocument()) throw XmlException("A document cannot be imported");
    // The source node stays where it is. Without deep an element comes over with its attributes
    // but no children: <a k="1"><b/></a> gives <a k="1"/>.
    return Wrap(owner_.importNode(node->DomNode(), deep));
}

Ref<XmlElement> XmlDocument::DocumentElement() const
{
    QDomElement e = owner_.documentElement();
    if (e.isNull()) return nullptr;
    return New<XmlElement>(e);
}

std::string XmlDocument::ToString() const
{
    std::string body = XmlNode::ToString();
    // Searching backwards from position 0 can match only at the very front, so this tests the
    // prefix without scanning the body.
    if (body.rfind("<?xml", 0) == 0) return body;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body;
}

}   // namespace fw
