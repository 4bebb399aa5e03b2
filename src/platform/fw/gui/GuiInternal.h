#pragma once

// Helpers shared by the window and control code (not for the program's own use).

#include <algorithm>
#include <cstdint>
#include <string>

#include <QRect>
#include <QString>

class QWidget;

#include "platform/fw/values/Property.h"
#include "platform/fw/values/Text.h"

namespace fw::gui {

// Text shown to the user: decoded from UTF-8 for display only.
inline QString ToQ(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string FromQ(const QString& s)
{
    QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}
// Labels of buttons, check boxes, tabs and menu items: '&' would become a mnemonic.
inline QString EscapeMnemonics(QString s) { return s.replace(QLatin1Char('&'), QStringLiteral("&&")); }
inline QString ToMnemonicFree(const std::string& s) { return EscapeMnemonics(ToQ(s)); }
// Tool tips are rich text when they look like it; this shows the text as typed.
QString PlainToolTip(const std::string& s);
// Window titles treat "[*]" as a placeholder.
QString PlainWindowTitle(const std::string& s);
// Text with the framework's CR line ends shown as lines.
QString WithLineBreaks(const std::string& s);

inline bool SameName(const std::string& a, const std::string& b) { return fw::EqualsCI(a, b); }

// Places and sizes of windows and controls stay within what Qt lays out (QWIDGETSIZE_MAX), so
// the sums and differences made of them (right edges, moves, anchoring) never leave 32 bits.
// A control may keep a negative size while its container is smaller than it; a window may not.
inline constexpr int32_t kMaxExtent = 16777215;
inline int32_t ClampPlace(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kMaxExtent, kMaxExtent)); }
inline int32_t ClampWindowSize(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, kMaxExtent)); }

// Runs the automatic wait cursor around a handler (see EnableAutoWaitCursor).
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// Character positions (the framework's) and UTF-16 positions (Qt's) in a text.
int CharToUtf16(const QString& s, int chars);
int Utf16ToChar(const QString& s, int units);

// The framework's text settings of a control applied to its widget.
void ApplyFont(QWidget* w, const std::string& font, double size, bool bold, bool italic, bool underline);

// Binds the framework's five text settings of a control to its widget's font.
void BindFontProperties(QWidget* w, fw::Property<std::string>& font, fw::Property<double>& size,
                        fw::Property<bool>& bold, fw::Property<bool>& italic, fw::Property<bool>& underline);

// Re-evaluates the override cursor (application cursor, wait cursor).
void UpdateOverrideCursor();

}   // namespace fw::gui
