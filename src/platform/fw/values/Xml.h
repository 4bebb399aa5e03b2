#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QDomDocument>
#include <QDomNode>
#include <QDomNodeList>

#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Ref.h"

namespace fw {

class XmlDocument;
class XmlElement;
class XmlTextNode;

// Node type codes, as the DOM numbers them (XmlNode::Type).
namespace XmlNodeType {
inline constexpr int32_t ELEMENT_NODE = 1;
inline constexpr int32_t ATTRIBUTE_NODE = 2;
inline constexpr int32_t TEXT_NODE = 3;
inline constexpr int32_t CDATA_SECTION_NODE = 4;
inline constexpr int32_t ENTITY_REFERENCE_NODE = 5;
inline constexpr int32_t ENTITY_NODE = 6;
inline constexpr int32_t PROCESSING_INSTRUCTION_NODE = 7;
inline constexpr int32_t COMMENT_NODE = 8;
inline constexpr int32_t DOCUMENT_NODE = 9;
inline constexpr int32_t DOCUMENT_TYPE_NODE = 10;
inline constexpr int32_t DOCUMENT_FRAGMENT_NODE = 11;
inline constexpr int32_t NOTATION_NODE = 12;
}   // namespace XmlNodeType

// Whether XML 1.0 can carry the bytes as text: valid UTF-8 (no overlong forms, surrogates
// or values above U+10FFFF) made only of XML characters (tab, line feed, carriage return,
// U+0020 to U+D7FF, U+E000 to U+FFFD, U+10000 and up). Text that fails cannot be written
// without loss: a parser refuses the control characters and the rest would be changed.
bool IsXmlText(const std::string& bytes);

// One node of an XML document, held as fw::Ref<XmlNode>. Navigation answers nil where
// there is no such node. Each wrapper keeps its document alive, so a node taken out of a
// document stays usable after the document object itself has been dropped.
// Two wrappers of the same node are different objects; compare them with IsSameNode.
class XmlNode : public std::enable_shared_from_this<XmlNode> {
public:
    explicit XmlNode(const QDomNode& node);
    virtual ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    // The wrapper of the right class (XmlElement, XmlTextNode, XmlDocument, else XmlNode)
    // for a DOM node; nil for a null node.
    static Ref<XmlNode> Wrap(const QDomNode& node);

    // The tag of an element, "#text" for text, "#document" for a document, "#comment"...
    std::string Name() const;
    // The text of a text, CDATA or comment node; "" for elements and documents.
    std::string Value() const;
    // XmlException for text that IsXmlText refuses.
    void Value(const std::string& text);
    int32_t Type() const;

    Ref<XmlNode> Parent() const;
    Ref<XmlNode> FirstChild() const;
    Ref<XmlNode> LastChild() const;
    Ref<XmlNode> NextSibling() const;
    Ref<XmlNode> PreviousSibling() const;
    int32_t ChildCount() const;
    Ref<XmlNode> Child(int32_t index) const;   // 0-based; nil outside 0..ChildCount()-1

    // Appends (or moves) `child` to the end of this node's children and answers it.
    // XmlException when the child belongs to another document (import it first), is nil,
    // or cannot go here (a node into itself or its own descendant).
    Ref<XmlNode> AppendChild(const Ref<XmlNode>& child);
    // Inserts `newChild` before `refChild` (at the end when refChild is nil).
    Ref<XmlNode> Insert(const Ref<XmlNode>& newChild, const Ref<XmlNode>& refChild);
    // XmlException when `child` is not a child of this node.
    void RemoveChild(const Ref<XmlNode>& child);

    // Attributes of an element ("" when absent). Setting one on a non-element, or a value
    // that IsXmlText refuses, raises XmlException.
    std::string GetAttribute(const std::string& name) const;
    void SetAttribute(const std::string& name, const std::string& value);

    // The node and its subtree as XML text, without added white space.
    virtual std::string ToString() const;
    Ref<XmlDocument> OwnerDocument() const;
    bool IsSameNode(const Ref<XmlNode>& other) const;

    const QDomNode& DomNode() const { return node_; }

protected:
    QDomNode node_;
    QDomDocument owner_;   // keeps the document's storage alive while the wrapper lives

private:
    // The children as an indexed list, made on the first ChildCount or Child and kept, so a
    // loop over the children costs one walk, not one walk per child. The DOM makes it again
    // by itself after any change to the document.
    const QDomNodeList& Children() const;
    mutable QDomNodeList children_;
    mutable bool haveChildren_ = false;
};

class XmlElement : public XmlNode {
public:
    using XmlNode::XmlNode;
};

class XmlTextNode : public XmlNode {
public:
    using XmlNode::XmlNode;
};

// A whole document. Parsing accepts no document type declaration: a DOCTYPE (and so
// any entity definition, internal or external) is refused as malformed, never expanded.
// White-space-only text between elements is not kept; an element whose only content is
// text keeps that text, spaces included. Elements nested deeper than kMaxXmlDepth are
// refused as malformed.
inline constexpr int kMaxXmlDepth = 512;

class XmlDocument : public XmlNode {
public:
    XmlDocument();   // empty
    explicit XmlDocument(const QDomDocument& doc);
    static Ref<XmlDocument> Create();

    // Replaces the content with the parsed text (UTF-8 bytes). XmlException with a message
    // naming the line and column on malformed input; the document is then left empty.
    void LoadXml(const std::string& text);

    // What is created can always be written and parsed back unchanged: XmlException for a
    // name that is not an XML name, and for text that IsXmlText refuses (the writer of such
    // text chooses a reversible form of its own and marks it).
    Ref<XmlElement> CreateElement(const std::string& name);
    Ref<XmlTextNode> CreateTextNode(const std::string& text);
    // A copy of a node of any document, owned by this one and attached to nothing.
    Ref<XmlNode> ImportNode(const Ref<XmlNode>& node, bool deep);
    Ref<XmlElement> DocumentElement() const;

    // UTF-8 text with an XML declaration, no indentation or line breaks added.
    std::string ToString() const override;

    QDomDocument& DomDocument() { return owner_; }
};

}   // namespace fw
