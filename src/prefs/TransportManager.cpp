/*
 * Turns a tree of values into XML text and back. For writing, values build their elements from
 * nodes of one shared document, and Save copies the finished tree into a fresh document and
 * renders that. For reading, DecodeTransportableItem chooses a class by element name and lets its
 * constructor read the node; an array's constructor calls it again for each child, so nested
 * values decode recursively. NewTextElement and ElementText are a pair: the first marks text it
 * had to encode, the second decodes only where it finds the mark.
 */
#include "prefs/TransportManager.h"

#include "platform/fw/values/Base64.h"
#include "platform/fw/values/Exceptions.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableBinary.h"
#include "prefs/TransportableBoolean.h"
#include "prefs/TransportableColor.h"
#include "prefs/TransportableDictionary.h"
#include "prefs/TransportableDouble.h"
#include "prefs/TransportableFolderItem.h"
#include "prefs/TransportableInteger.h"
#include "prefs/TransportableString.h"
#include "prefs/TransportableThemes.h"
#include "prefs/TransportableTrovexWindows.h"

namespace TransportManager {

namespace {

// Every value writes into this one document; its nodes reach a written document only as copies.
fw::Ref<fw::XmlDocument> myXMLDoc;

const char* const kEncodingAttribute = "encoding";
const char* const kBase64 = "base64";

// Made on first use and then kept, so that elements built by different values have the same owner
// and can be appended to one another.
fw::XmlDocument& SharedDocument()
{
    if (!myXMLDoc) myXMLDoc = fw::New<fw::XmlDocument>();
    return *myXMLDoc;
}

}   // namespace

fw::Ref<fw::XmlElement> NewXMLElement(const std::string& name) { return SharedDocument().CreateElement(name); }

fw::Ref<fw::XmlTextNode> NewXMLText(const std::string& text) { return SharedDocument().CreateTextNode(text); }

fw::Ref<fw::XmlElement> NewTextElement(const std::string& name, const std::string& text)
{
    fw::Ref<fw::XmlElement> e = NewXMLElement(name);
    // "abc" is stored as it stands. A text of the single byte 1 is not allowed in XML, so it is
    // stored as "AQ==" and marked.
    if (fw::IsXmlText(text)) {
        e->AppendChild(NewXMLText(text));
    } else {
        MarkEncoded(e);
        e->AppendChild(NewXMLText(fw::EncodeBase64(text, 0)));
    }
    return e;
}

std::string ElementText(const fw::Ref<fw::XmlNode>& element)
{
    fw::Ref<fw::XmlNode> text = element->FirstChild();
    if (!text) return {};
    // The mark decides, not the look of the text: an unmarked "AQ==" comes back as those four
    // characters.
    return IsEncoded(element) ? fw::DecodeBase64(text->Value()) : text->Value();
}

bool IsEncoded(const fw::Ref<fw::XmlNode>& element) { return element->GetAttribute(kEncodingAttribute) == kBase64; }

void MarkEncoded(const fw::Ref<fw::XmlElement>& element) { element->SetAttribute(kEncodingAttribute, kBase64); }

std::string Save(const fw::Ref<TransportableItem>& item)
{
    fw::Ref<fw::XmlDocument> doc = fw::New<fw::XmlDocument>();
    fw::Ref<fw::XmlElement> root = doc->CreateElement("TransportableItem");
    fw::Ref<fw::XmlElement> element = item->AsXMLElement();
    // The element belongs to the shared document, so it has to be imported before it can be
    // attached here; `true` brings its whole subtree along.
    if (element) root->AppendChild(doc->ImportNode(element, true));
    doc->AppendChild(root);
    return doc->ToString();
}

fw::Ref<TransportableItem> DecodeTransportableItem(const fw::Ref<fw::XmlNode>& start)
{
    if (!start) return nullptr;
    fw::Ref<fw::XmlNode> node = start;
    if (node->Name() == "#document") {
        node = node->FirstChild();
        // A document's first child may be a comment before the root element.
        while (node && node->Type() != fw::XmlNodeType::ELEMENT_NODE) node = node->NextSibling();
        if (!node) throw fw::NilObjectException("The document has no root element");
    }
    // Tested after the document step, so a document passes through both: first to its root, then
    // to the value inside. A bare value element skips both steps.
    if (node->Name() == "TransportableItem") {
        node = node->FirstChild();
        if (!node) throw fw::NilObjectException("\"TransportableItem\" holds no value");
    }
    const std::string name = node->Name();
    if (name == "string") return fw::New<TransportableString>(node);
    if (name == "binary") return fw::New<TransportableBinary>(node);
    if (name == "integer") return fw::New<TransportableInteger>(node);
    if (name == "double") return fw::New<TransportableDouble>(node);
    if (name == "boolean") return fw::New<TransportableBoolean>(node);
    if (name == "color") return fw::New<TransportableColor>(node);
    if (name == "array") return fw::New<TransportableArray>(node);
    if (name == "dictionary") return fw::New<TransportableDictionary>(node);
    if (name == "file") return fw::New<TransportableFolderItem>(node);
    if (name == "TrovexSet") return fw::New<TransportableTrovexWindows>(node);
    if (name == "All_Themes") return fw::New<TransportableThemes>(node);
    // An unknown name is no error here; the caller decides what nil means. An array keeps it as an
    // empty position, and Preferences refuses it when the root itself is foreign.
    return nullptr;
}

}   // namespace TransportManager
