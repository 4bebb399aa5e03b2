/*
 * Converts framework strings and text positions for Qt widgets and keeps a widget's font in step
 * with five bound properties. Text shown by Qt is escaped or has its line ends made uniform first.
 * A change to a font property is stored and then applied through ApplyFont, which builds the font
 * with Graphics::MakeFont, so widgets and drawn text follow the same naming and size rules.
 */
#include "platform/fw/gui/GuiInternal.h"

#include <algorithm>

#include <QTextDocument>
#include <QWidget>

#include "platform/fw/gui/Graphics.h"

namespace fw::gui {

QString PlainToolTip(const std::string& s)
{
    // An empty text gives an empty tool tip rather than empty markup.
    if (s.empty()) return {};
    // Shown through the rich-text path with every character escaped, so markup in a
    // file name appears as typed.
    return Qt::convertFromPlainText(WithLineBreaks(s), Qt::WhiteSpacePre);
}

QString PlainWindowTitle(const std::string& s)
{
    QString t = ToQ(s);
    // "[*]" is Qt's modified-marker placeholder; doubled it shows literally.
    t.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return t;
}

QString WithLineBreaks(const std::string& s)
{
    QString t = ToQ(s);
    // CR LF goes before the lone CR, or it would turn into two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

int CharToUtf16(const QString& s, int chars)
{
    int units = 0;
    for (int c = 0; c < chars && units < s.size(); ++c)
        units += (s.at(units).isHighSurrogate() && units + 1 < s.size()) ? 2 : 1;
    // Characters past the end count as one unit each: in a text of 3 characters and 4 units,
    // position 5 gives 4 + 2 = 6.
    return units + std::max(0, chars - Utf16ToChar(s, s.size()));
}

int Utf16ToChar(const QString& s, int units)
{
    int chars = 0;
    units = std::min<int>(units, static_cast<int>(s.size()));
    for (int i = 0; i < units; ++i) {
        // A surrogate pair is one character, and a position in its middle counts the whole pair.
        if (s.at(i).isHighSurrogate() && i + 1 < s.size()) ++i;
        ++chars;
    }
    return chars;
}

void ApplyFont(QWidget* w, const std::string& font, double size, bool bold, bool italic, bool underline)
{
    if (!w) return;
    w->setFont(Graphics::MakeFont(font, size, bold, italic, underline));
}

void BindFontProperties(QWidget* w, fw::Property<std::string>& font, fw::Property<double>& size,
                        fw::Property<bool>& bold, fw::Property<bool>& italic, fw::Property<bool>& underline)
{
    font.Store("System");
    // Holds the widget and the properties by address, so they must outlive the bindings.
    auto apply = [w, &font, &size, &bold, &italic, &underline] {
        ApplyFont(w, font.Stored(), size.Stored(), bold.Stored(), italic.Stored(), underline.Stored());
    };
    font.Bind(nullptr, [&font, apply](const std::string& v) {
        // Stored before apply, which reads the stored values.
        font.Store(v);
        apply();
    });
    size.Bind(nullptr, [&size, apply](const double& v) {
        size.Store(v);
        apply();
    });
    bold.Bind(nullptr, [&bold, apply](const bool& v) {
        bold.Store(v);
        apply();
    });
    italic.Bind(nullptr, [&italic, apply](const bool& v) {
        italic.Store(v);
        apply();
    });
    underline.Bind(nullptr, [&underline, apply](const bool& v) {
        underline.Store(v);
        apply();
    });
}

}   // namespace fw::gui
