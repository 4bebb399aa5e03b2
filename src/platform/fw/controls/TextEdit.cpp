/*
 * Maps properties that count characters and hold bytes onto a widget that counts UTF-16 units,
 * reached through virtual methods of the subclass. Setters change the widget while settingText_ is
 * true, so that its signals are ignored, and then raise TextChange themselves; the user's edits
 * come through UserTextChanged, which applies the limit first. shown_ is the text the next change
 * is measured from, and the raw_ members hold the bytes of a text that is not valid UTF-8.
 */
#include "platform/fw/controls/TextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/values/Text.h"
#include "platform/fw/values/Utf8.h"

namespace fw {

TextEdit::TextEdit()
{
    Text.Bind([this] { return TextBytes(); },
              [this](const std::string& t) {
                  // Read before KeepBytes, which discards the old text's bytes.
                  const std::string before = TextBytes();
                  QString q = KeepBytes(t);
                  if (q == QtText()) {
                      if (before != t) TextChange();   // other stray bytes behind the same marks
                      return;
                  }
                  settingText_ = true;
                  SetQtText(q);
                  // Read back from the widget, which may hold the text in another form than q.
                  shown_ = QtText();
                  settingText_ = false;
                  TextChange();
              });
    SelStart.Bind([this] { return gui::Utf16ToChar(QtText(), QtSelStart()); },
                  [this](const int32_t& v) {
                      QString t = QtText();
                      int u = std::clamp(gui::CharToUtf16(t, std::max(0, v)), 0, static_cast<int>(t.size()));
                      // Drops any selection, so code that sets both must set SelStart before
                      // SelLength.
                      SetQtSelection(u, 0);
                  });
    SelLength.Bind(
        [this] {
            QString t = QtText();
            int s = QtSelStart();
            // Converts both ends and subtracts, so a surrogate pair inside the selection counts as
            // one character, not two.
            return gui::Utf16ToChar(t, s + QtSelLength()) - gui::Utf16ToChar(t, s);
        },
        [this](const int32_t& v) {
            QString t = QtText();
            int s = QtSelStart();
            int startChar = gui::Utf16ToChar(t, s);
            int end = std::clamp(gui::CharToUtf16(t, startChar + std::max(0, v)), s, static_cast<int>(t.size()));
            SetQtSelection(s, end - s);
        });
    SelText.Bind([this] { return gui::FromQ(QtText().mid(QtSelStart(), QtSelLength())); },
                 [this](const std::string& t) {
                     settingText_ = true;
                     ReplaceQtSelection(gui::ToQ(t));
                     LimitGrowth();
                     settingText_ = false;
                     TextChange();
                 });
    // The setter calls ApplyLook, which is pure virtual here and needs the subclass's widget. The
    // defaults below therefore use Store, which does not run the setter.
    auto look = [this](auto& prop) {
        prop.Bind(nullptr, [this, &prop](const auto& v) {
            prop.Store(v);
            ApplyLook();
        });
    };
    look(CueText);
    look(ReadOnly);
    look(Alignment);
    look(TextColor);
    look(BackColor);
    Border.Store(true);
    look(Border);
    BackColor.Store(Color(255, 255, 255));
    LimitText.Bind(nullptr, [this](const int32_t& v) {
        LimitText.Store(v);
        ApplyLook();
    });
}

// The limit binds what is typed, pasted or inserted: such a change may not make the text
// longer than the limit, nor than it already was. The text the code sets, and a text that
// was already longer when the limit was set, stay whole.
void TextEdit::LimitGrowth()
{
    const QString before = shown_;
    QString now = QtText();
    // Noted before the early returns, so that the next change has its starting text even without a
    // limit.
    shown_ = now;
    const int32_t limit = LimitText.Stored();
    if (limit <= 0) return;
    const int n = static_cast<int>(now.size()), m = static_cast<int>(before.size());
    const int chars = gui::Utf16ToChar(now, n);
    const int cap = std::max(limit, gui::Utf16ToChar(before, m));
    if (chars <= cap) return;
    // The inserted run ends at the insertion point: the common end may not reach before it.
    const int cursor = std::clamp(QtSelStart() + QtSelLength(), 0, n);
    // Finds the inserted run between the common end and the common start. With a limit of 5,
    // pasting "xyz" into "abcd" after "b" gives "abxyzcd": suf is 2, pre is 2, and 7 characters
    // are 2 too many, so only "x" is kept. The text becomes "abxcd" with the cursor at 3.
    int suf = 0;
    while (suf < n - cursor && suf < m && now[n - 1 - suf] == before[m - 1 - suf]) ++suf;
    int pre = 0;
    while (pre < n - suf && pre < m - suf && now[pre] == before[pre]) ++pre;
    // Two different pairs can share their first half; stepping back keeps the pair whole in the
    // inserted run.
    if (pre > 0 && now[pre - 1].isHighSurrogate()) --pre;
    const QString inserted = now.mid(pre, n - suf - pre);
    const int keep = std::max(0, gui::Utf16ToChar(inserted, static_cast<int>(inserted.size())) - (chars - cap));
    const QString kept = inserted.left(gui::CharToUtf16(inserted, keep));
    // The SelText setter calls this with the flag already set and needs it to stay set afterwards.
    const bool wasSetting = settingText_;
    settingText_ = true;
    SetQtText(now.left(pre) + kept + now.right(suf));
    SetQtSelection(pre + static_cast<int>(kept.size()), 0);
    settingText_ = wasSetting;
    shown_ = QtText();
}

void TextEdit::UserTextChanged()
{
    if (settingText_) return;
    Raise([this] {
        // Trimmed first, so that handlers of TextChange see the text within its limit.
        LimitGrowth();
        TextChange();
    });
}

void TextEdit::UserSelectionChanged()
{
    if (settingText_) return;
    Raise([this] { SelChange(); });
}

void TextEdit::SelectAll() { DoEditAction(5); }
void TextEdit::Copy() { DoEditAction(1); }
void TextEdit::Cut() { DoEditAction(0); }
void TextEdit::Paste() { DoEditAction(2); }
void TextEdit::Undo() { DoEditAction(3); }
void TextEdit::Clear() { DoEditAction(4); }

QString TextEdit::KeepBytes(const std::string& t)
{
    raw_.clear();
    rawShown_.clear();
    rawOffsets_.clear();
    // An empty raw_ tells TextBytes that the widget's text can be converted directly.
    if (IsValidUTF8(t)) return gui::ToQ(t);
    // Each stray byte shows as one replacement mark; offsets[i] is the byte where UTF-16
    // unit i starts (the second unit of a pair shares its pair's byte).
    const auto* p = reinterpret_cast<const unsigned char*>(t.data());
    const auto* end = p + t.size();
    const auto* at = p;
    while (at < end) {
        char32_t cp = 0;
        size_t n = utf8::DecodeAt(at, end, cp);
        const auto byte = static_cast<size_t>(at - p);
        if (utf8::IsStray(cp)) cp = 0xFFFD;
        char32_t one[1] = {cp};
        QString unit = QString::fromUcs4(one, 1);
        // For the bytes 61 FF 62 (hex) the offsets are 0, 1, 2, and the entry added after the loop
        // makes 3. A character of four bytes that takes two units adds its start twice.
        for (qsizetype i = 0; i < unit.size(); ++i) rawOffsets_.push_back(byte);
        rawShown_ += unit;
        at += n;
    }
    // One entry more than there are units, so that TextBytes can look up the position behind the
    // last one.
    rawOffsets_.push_back(t.size());
    raw_ = t;
    return rawShown_;
}

std::string TextEdit::TextBytes() const
{
    QString now = QtText();
    if (raw_.empty()) return gui::FromQ(now);
    if (now == rawShown_) return raw_;
    // The user changed part of it: the untouched start and end keep their own bytes, the
    // changed middle is what the field holds.
    const qsizetype n = now.size(), m = rawShown_.size();
    // Edits do not update raw_, so each read compares with the text last set by code. After 61 FF
    // 62 (hex), typing "c" at the end gives pre 3 and suf 0: all three old bytes, then "c".
    qsizetype pre = 0;
    while (pre < n && pre < m && now[pre] == rawShown_[pre]) ++pre;
    if (pre > 0 && now[pre - 1].isHighSurrogate()) --pre;
    // The bounds subtract pre, so that start and end cannot overlap and no byte is returned twice.
    qsizetype suf = 0;
    while (suf < n - pre && suf < m - pre && now[n - 1 - suf] == rawShown_[m - 1 - suf]) ++suf;
    if (suf > 0 && now[n - suf].isLowSurrogate()) --suf;
    return raw_.substr(0, rawOffsets_[static_cast<size_t>(pre)]) + gui::FromQ(now.mid(pre, n - pre - suf)) +
           raw_.substr(rawOffsets_[static_cast<size_t>(m - suf)]);
}

// Goes through the Text setter: the whole text is set anew, stray bytes are kept and LimitText
// does not cut it.
void TextEdit::AppendText(const std::string& text) { Text = Text() + text; }

bool TextEdit::DefaultMenuCommand(const std::string& itemName)
{
    // The order matters: an item's index is the action number passed to DoEditAction.
    static const char* names[] = {"EditCut", "EditCopy", "EditPaste", "EditUndo", "EditClear", "EditSelectAll"};
    for (int i = 0; i < 6; ++i) {
        if (!gui::SameName(itemName, names[i])) continue;
        // Only copy and select all work in a read-only field; for the rest, false reports the
        // command as not handled.
        if (ReadOnly.Stored() && (i == 0 || i == 2 || i == 3 || i == 4)) return false;
        DoEditAction(i);
        return true;
    }
    return false;
}

void TextEdit::DefaultEnableMenuItems()
{
    bool sel = QtSelLength() > 0;
    bool editable = !ReadOnly.Stored();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // Only switches items on; one that does not apply keeps its state, and a name with no menu
    // item is skipped.
    auto enable = [](const char* name, bool on) {
        if (!on) return;
        if (Ref<MenuItem> m = FindMenuItem(name)) m->Enabled = true;
    };
    enable("EditCut", sel && editable);
    enable("EditCopy", sel);
    enable("EditPaste", editable && clip && clip->hasText());
    enable("EditClear", sel && editable);
    enable("EditSelectAll", !QtText().isEmpty());
    enable("EditUndo", editable && CanUndo());
}

}   // namespace fw
