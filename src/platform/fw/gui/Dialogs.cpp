/*
 * Shows messages and asks for files, folders and colours through Qt's dialogs. The public calls
 * that ask pass their work to the main context and wait for the result. There an installed
 * answerer receives a DialogRequest and replies in place of the dialog; otherwise a Qt dialog
 * runs. Paths picked in a file dialog pass through RecoverRawPath before they become FolderItems,
 * so names that are not UTF-8 still reach the right file. A cancelled file or folder dialog gives
 * nil, a cancelled colour dialog False.
 */
#include "platform/fw/gui/Dialogs.h"

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/gui/Window.h"

namespace fw {

namespace {
// While this is empty the real dialogs are shown.
DialogAnswerer g_answerer;

// The counterpart of Decode. A valid UTF-8 name survives Decode followed by Bytes unchanged; a
// stray byte comes back as the three bytes of U+FFFD. RecoverRawPath compares names by this round
// trip.
std::string Bytes(const QString& path)
{
    QByteArray b = QFile::encodeName(path);
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}
QString Decode(const std::string& path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

// Declared ahead because ApplicationsProxy needs the first and OpenDialog's methods the second
// before their definitions.
std::string RecoverRawPath(const std::string& shown);
std::vector<std::string> AskOpen(const OpenDialog& d, Window* parent);

// The named types of a filter text ("TextFile;APPL").
std::vector<std::string> FilterTypes(const std::string& filter)
{
    // Empty parts are dropped before trimming, so "A;;B" gives two names, while "A; ;B" gives
    // three with an empty one in the middle.
    std::vector<std::string> out;
    for (const QString& name : gui::ToQ(filter).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out.push_back(gui::FromQ(name.trimmed()));
    return out;
}

// One application type is enough to switch the whole dialog to the applications list, whatever
// else the filter names.
bool NamesApplications(const std::string& filter)
{
    for (const std::string& t : FilterTypes(filter))
        if (FileTypes::IsApplicationType(t)) return true;
    return false;
}

// Both take every name: the proxy below does the choosing.
QString ApplicationsFilter() { return QObject::tr("Applications") + QStringLiteral(" (*)"); }
// Kept apart from its pattern because the proxy recognises the chosen filter by this beginning.
QString AllFilesName() { return QObject::tr("All files"); }
QString AllFilesFilter() { return AllFilesName() + QStringLiteral(" (*)"); }

// No name pattern picks out the applications (desktop entries and files the user may run):
// while the dialog's applications filter is chosen, the list shows folders and the items
// of the filter's types alone; "All files" shows everything.
class ApplicationsProxy : public QSortFilterProxyModel {
public:
    // The dialog becomes the proxy's parent and deletes it, so nobody else may.
    ApplicationsProxy(QFileDialog& dialog, std::vector<std::string> types)
        : QSortFilterProxyModel(&dialog), types_(std::move(types))
    {
        QObject::connect(&dialog, &QFileDialog::filterSelected, this, [this](const QString& filter) {
            // The dialog may hand the filter back without its pattern.
            applicationsOnly_ = !filter.startsWith(AllFilesName());
            // Makes the view ask filterAcceptsRow again for the rows it already has; without it
            // the list would keep the previous choice.
            invalidateFilter();
        });
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        if (!applicationsOnly_) return true;
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!files) return true;
        const QModelIndex index = files->index(row, 0, parent);
        // Folders must pass whatever their type: a rejected row hides all that lies below it, and
        // the user could no longer walk to the applications.
        if (files->isDir(index)) return true;
        // The type check needs the file's real name on disk, since the shown text may name no
        // existing file.
        const std::string path = RecoverRawPath(Bytes(files->filePath(index)));
        for (const std::string& t : types_)
            if (FileTypes::Matches(t, path)) return true;
        return false;
    }

private:
    std::vector<std::string> types_;
    // Starts true to agree with NameFilters, which lists the applications filter first, the one a
    // new dialog has selected.
    bool applicationsOnly_ = true;
};

// Each string returned is one choice in the dialog's filter list. The patterns of all types share
// a single choice: types with "*.txt" and "*.png" give "*.txt *.png". A type without patterns adds
// a second choice, "*". A filter of separators alone gives just "*", and an empty filter gives no
// choices.
QStringList NameFilters(const std::string& filter)
{
    QStringList out;
    if (filter.empty()) return out;
    if (NamesApplications(filter)) return {ApplicationsFilter(), AllFilesFilter()};
    QStringList patterns;
    bool any = false;
    for (const QString& name : gui::ToQ(filter).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        std::string n = gui::FromQ(name.trimmed());
        std::vector<std::string> p = FileTypes::Patterns(n);
        if (p.empty()) any = true;
        for (const auto& s : p) patterns << gui::ToQ(s);
    }
    if (!patterns.isEmpty()) out << patterns.join(QLatin1Char(' '));
    if (any || patterns.isEmpty()) out << QStringLiteral("*");
    return out;
}

// Qt hands chosen paths back as text, in which every byte that is not UTF-8 has become
// U+FFFD. Each such component is found again among its folder's entries by putting their
// names through the same conversion; when none or several match, the path stays as Qt gave it.
std::string RecoverRawPath(const std::string& shown)
{
    // Relative paths and paths that exist as shown need no search. This is the usual case and
    // costs one look at the file system.
    if (shown.empty() || shown[0] != '/' || fsys::StatPath(shown, false).ok) return shown;
    // Rebuilds the path from the root, so each folder is read under its recovered name. For
    // "/a/b?.txt", with ? as U+FFFD, "a" exists and is kept; then "/a" is read, and a single entry
    // whose round trip equals "b?.txt" supplies the real bytes. Empty components, from doubled or
    // trailing slashes, are skipped.
    std::string real = "/";
    for (size_t i = 1; i <= shown.size();) {
        size_t j = shown.find('/', i);
        if (j == std::string::npos) j = shown.size();
        const std::string comp = shown.substr(i, j - i);
        i = j + 1;
        if (comp.empty()) continue;
        std::string next = fsys::JoinPath(real, comp);
        std::vector<fsys::DirEntry> entries;
        if (!fsys::StatPath(next, false).ok && fsys::ReadDirectory(real, entries)) {
            const std::string* match = nullptr;
            int matches = 0;
            for (const auto& e : entries) {
                if (Bytes(Decode(e.name)) == comp) {
                    match = &e.name;
                    ++matches;
                }
            }
            // With two candidates there is no telling which was meant, so this component stays as
            // shown while folders already recovered keep their real names. A new file's name,
            // which matches nothing, passes through the same way.
            if (matches == 1) next = fsys::JoinPath(real, *match);
        }
        real = std::move(next);
    }
    return real;
}

// Qt checks the chosen items under their decoded names, which do not exist when a name is
// not UTF-8, and would refuse them ("not found") or not ask before one is overwritten. Items
// found again under their own bytes are checked here the same way; all else is Qt's to judge.
class FileDialog : public QFileDialog {
public:
    // An open dialog that takes a folder as well as a file: Qt's open modes only go into a
    // folder on the accept button, so the choosing is done here.
    bool choosesFolders = false;

    // Takes over from Qt only when at least one selected path was recovered; then the whole
    // selection is checked here. An item of the wrong kind for the mode goes back to
    // QFileDialog::accept, which deals with it as for any other name.
    void accept() override
    {
        if (choosesFolders) return AcceptItems();
        std::vector<std::string> raw;
        bool recovered = false;
        for (const QString& f : selectedFiles()) {
            const std::string shown = Bytes(f);
            raw.push_back(RecoverRawPath(shown));
            if (raw.back() != shown) recovered = true;
        }
        if (!recovered) return QFileDialog::accept();
        for (const std::string& path : raw) {
            const fsys::Stat st = fsys::StatPath(path, true);
            switch (fileMode()) {
            case Directory:
                if (!st.IsDir()) return QFileDialog::accept();
                break;
            case ExistingFile:
            case ExistingFiles:
                if (!st.ok || st.IsDir()) return QFileDialog::accept();
                break;
            default:
                // The remaining mode in use here is AnyFile, set for saving: the name need not
                // exist, but a folder cannot be the target.
                if (st.IsDir()) return QFileDialog::accept();
                if (st.ok && acceptMode() == AcceptSave && !testOption(DontConfirmOverwrite)) {
                    const QString name = gui::ToQ(fsys::DisplayText(fsys::BaseName(path)));
                    QMessageBox box(QMessageBox::Warning, windowTitle(),
                                    tr("%1 already exists.\nDo you want to replace it?").arg(name),
                                    QMessageBox::Yes | QMessageBox::No, this);
                    // A file name may contain characters that look like markup; as plain text it
                    // is shown literally.
                    box.setTextFormat(Qt::PlainText);
                    box.setDefaultButton(QMessageBox::No);
                    // Any answer but Yes leaves the file dialog open, so the user can choose
                    // another name.
                    if (box.exec() != QMessageBox::Yes) return;
                }
                break;
            }
        }
        // Calls QDialog's accept directly, past QFileDialog's, whose checks would look for the
        // decoded names and refuse them.
        QDialog::accept();
    }

private:
    // Every chosen item that is there, folder or file, is taken; a name that is not there
    // gets Qt's own answer.
    void AcceptItems()
    {
        const QStringList files = selectedFiles();
        for (const QString& f : files)
            if (!fsys::StatPath(RecoverRawPath(Bytes(f)), true).ok) return QFileDialog::accept();
        // With nothing selected the accept button does nothing and the dialog stays open.
        if (!files.isEmpty()) QDialog::accept();
    }
};

std::vector<std::string> RunFileDialog(QFileDialog& dlg, Window* parent)
{
    if (parent) {
        // Setting a parent resets a widget's window flags unless they are passed along; without
        // Qt::Dialog the dialog would be embedded in the parent as a child widget. The parent must
        // outlive the call, because it now owns a dialog that lives on the caller's stack.
        dlg.setParent(parent->host(), dlg.windowFlags() | Qt::Dialog);
        dlg.setWindowModality(Qt::WindowModal);
    }
    std::vector<std::string> out;
    // An empty list is how callers learn of a cancel.
    if (dlg.exec() != QDialog::Accepted) return out;
    for (const QString& f : dlg.selectedFiles()) out.push_back(RecoverRawPath(Bytes(f)));
    return out;
}

Ref<FolderItem> First(const std::vector<std::string>& paths)
{
    // Only the first path is looked at: when it is empty the answer is nil, even if others follow.
    if (paths.empty() || paths.front().empty()) return nullptr;
    return fw::New<FolderItem>(paths.front());
}

std::vector<std::string> AskOpenOnMain(const OpenDialog& d, Window* parent)
{
    if (g_answerer) {
        DialogRequest r;
        r.kind = DialogRequest::Kind::Open;
        r.text = d.PromptText;
        r.title = d.Title;
        r.filter = d.Filter;
        r.multiSelect = d.MultiSelect;
        r.canChooseFolders = d.CanChooseFolders;
        DialogAnswer a = g_answerer(r);
        // The answerer's paths are used exactly as given, without RecoverRawPath.
        return a.accepted ? a.paths : std::vector<std::string>{};
    }
    FileDialog dlg;
    // The prompt serves as the window title when no title is set.
    dlg.setWindowTitle(gui::ToQ(d.Title.empty() ? d.PromptText : d.Title));
    dlg.setLabelText(QFileDialog::Accept, QObject::tr("Open"));
    dlg.setFileMode(d.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dlg.setNameFilters(NameFilters(d.Filter));
    if (d.CanChooseFolders) {
        // No system dialog takes a folder in an open mode.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.choosesFolders = true;
    }
    if (NamesApplications(d.Filter)) {
        // A system dialog would not take the proxy.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        // Both filters carry the same "(*)", which would tell the user nothing.
        dlg.setOption(QFileDialog::HideNameFilterDetails);
        dlg.setProxyModel(new ApplicationsProxy(dlg, FilterTypes(d.Filter)));
    }
    if (d.InitialDirectory) dlg.setDirectory(Decode(d.InitialDirectory->NativePath()));
    return RunFileDialog(dlg, parent);
}
}   // namespace

// Swaps the answerer and hands back the previous one, so a test can put it back when it ends. An
// empty one brings the real dialogs back.
DialogAnswerer SetDialogAnswererForTesting(DialogAnswerer answerer)
{
    DialogAnswerer old = std::move(g_answerer);
    g_answerer = std::move(answerer);
    return old;
}

namespace {
void MsgBoxOnMain(const std::string& text)
{
    if (g_answerer) {
        DialogRequest r;
        r.kind = DialogRequest::Kind::Message;
        r.text = text;
        r.buttons = {"OK"};
        g_answerer(r);
        return;
    }
    QMessageBox box;
    // Otherwise Qt guesses the format, and a text holding tags could be drawn as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(gui::WithLineBreaks(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

// Answers by position: 1 for the default button, 2 for cancel, 3 for the alternate one. An empty
// label leaves its button out without renumbering the others: with cancel empty, the alternate
// button still answers 3.
int32_t MessageDialogOnMain(const std::string& message, const std::string& explanation,
                            const std::string& defaultButton, const std::string& cancelButton,
                            const std::string& alternateButton, int32_t icon)
{
    if (g_answerer) {
        DialogRequest r;
        r.kind = DialogRequest::Kind::Alert;
        r.text = message;
        r.explanation = explanation;
        // All three places are filled, an empty label included, so a button's place plus one is
        // the number to answer.
        r.buttons = {defaultButton, cancelButton, alternateButton};
        return g_answerer(r).button;
    }
    QMessageBox box;
    box.setTextFormat(Qt::PlainText);
    box.setText(gui::WithLineBreaks(message));
    if (!explanation.empty())   // The informative text has no plain-text switch: it goes in escaped.
        box.setInformativeText(Qt::convertFromPlainText(gui::WithLineBreaks(explanation), Qt::WhiteSpaceNormal));
    // Every value other than 1 and 2 shows the information icon.
    box.setIcon(icon == 1 ? QMessageBox::Warning : icon == 2 ? QMessageBox::Critical : QMessageBox::Information);
    QAbstractButton* b1 = nullptr;
    QAbstractButton* b2 = nullptr;
    QAbstractButton* b3 = nullptr;
    if (!defaultButton.empty()) b1 = box.addButton(gui::ToMnemonicFree(defaultButton), QMessageBox::AcceptRole);
    if (!cancelButton.empty()) b2 = box.addButton(gui::ToMnemonicFree(cancelButton), QMessageBox::RejectRole);
    if (!alternateButton.empty())
        b3 = box.addButton(gui::ToMnemonicFree(alternateButton), QMessageBox::DestructiveRole);
    // With no labels at all a plain OK stands in as the first button, which also makes it the
    // default below.
    if (!b1 && !b2 && !b3) b1 = box.addButton(QMessageBox::Ok);
    if (auto* pb = qobject_cast<QPushButton*>(b1)) box.setDefaultButton(pb);
    // Escape and the window's close box then count as cancel and answer 2.
    if (b2) box.setEscapeButton(b2);
    box.exec();
    QAbstractButton* c = box.clickedButton();
    // The null test matters: when no button was clicked and there is no cancel button, both
    // pointers are null and would compare equal, answering 2 instead of 1.
    if (c && c == b2) return 2;
    if (c && c == b3) return 3;
    return 1;
}
}   // namespace

// A cooperative thread that asks waits while the box runs on the main context.
void MsgBox(const std::string& text)
{
    RunOnMainContext([&] { MsgBoxOnMain(text); });
}

int32_t MessageDialog(const std::string& message, const std::string& explanation, const std::string& defaultButton,
                      const std::string& cancelButton, const std::string& alternateButton, int32_t icon)
{
    int32_t answer = 1;
    RunOnMainContext([&] {
        answer = MessageDialogOnMain(message, explanation, defaultButton, cancelButton, alternateButton, icon);
    });
    return answer;
}

Ref<FolderItem> OpenDialog::ShowModal()
{
    std::vector<std::string> p = AskOpen(*this, nullptr);
    // The list is renewed on every run, so a cancel empties what an earlier run left. The returned
    // item is a separate object from the one in Items, though both name the same path.
    Items.clear();
    for (const auto& s : p)
        if (!s.empty()) Items.push_back(fw::New<FolderItem>(s));
    return First(p);
}

Ref<FolderItem> OpenDialog::ShowModalWithin(Window& parent)
{
    std::vector<std::string> p = AskOpen(*this, &parent);
    Items.clear();
    for (const auto& s : p)
        if (!s.empty()) Items.push_back(fw::New<FolderItem>(s));
    return First(p);
}

namespace {
Ref<FolderItem> AskSaveOnMain(const SaveAsDialog& d, Window* parent)
{
    if (g_answerer) {
        DialogRequest r;
        r.kind = DialogRequest::Kind::Save;
        r.text = d.PromptText;
        r.title = d.Title;
        r.filter = d.Filter;
        r.suggestedName = d.SuggestedFileName;
        DialogAnswer a = g_answerer(r);
        return a.accepted ? First(a.paths) : nullptr;
    }
    FileDialog dlg;
    dlg.setWindowTitle(gui::ToQ(d.Title.empty() ? d.PromptText : d.Title));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters(NameFilters(d.Filter));
    if (d.InitialDirectory) dlg.setDirectory(Decode(d.InitialDirectory->NativePath()));
    // Comes after setDirectory because a bare name is resolved in the dialog's current directory.
    dlg.selectFile(gui::ToQ(d.SuggestedFileName));
    return First(RunFileDialog(dlg, parent));
}

Ref<FolderItem> AskFolderOnMain(const SelectFolderDialog& d, Window* parent)
{
    if (g_answerer) {
        DialogRequest r;
        r.kind = DialogRequest::Kind::SelectFolder;
        r.text = d.PromptText;
        r.title = d.Title;
        DialogAnswer a = g_answerer(r);
        return a.accepted ? First(a.paths) : nullptr;
    }
    FileDialog dlg;
    dlg.setWindowTitle(gui::ToQ(d.Title.empty() ? d.PromptText : d.Title));
    dlg.setFileMode(QFileDialog::Directory);
    // Files are hidden from the list, as only a folder can be the answer.
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    if (d.InitialDirectory) dlg.setDirectory(Decode(d.InitialDirectory->NativePath()));
    return First(RunFileDialog(dlg, parent));
}

// What a dialog answers, asked for on the main context.
template <class F>
auto OnMain(F ask)
{
    // The answer starts out as an empty value, nil or an empty list, so the result type must be
    // default constructible and assignable. Capturing by reference works because the caller waits
    // until the question is answered.
    decltype(ask()) answer{};
    RunOnMainContext([&] { answer = ask(); });
    return answer;
}

std::vector<std::string> AskOpen(const OpenDialog& d, Window* parent)
{
    return OnMain([&] { return AskOpenOnMain(d, parent); });
}
Ref<FolderItem> AskSave(const SaveAsDialog& d, Window* parent)
{
    return OnMain([&] { return AskSaveOnMain(d, parent); });
}
Ref<FolderItem> AskFolder(const SelectFolderDialog& d, Window* parent)
{
    return OnMain([&] { return AskFolderOnMain(d, parent); });
}
}   // namespace

Ref<FolderItem> SaveAsDialog::ShowModal() { return AskSave(*this, nullptr); }
Ref<FolderItem> SaveAsDialog::ShowModalWithin(Window& parent) { return AskSave(*this, &parent); }
Ref<FolderItem> SelectFolderDialog::ShowModal() { return AskFolder(*this, nullptr); }
Ref<FolderItem> SelectFolderDialog::ShowModalWithin(Window& parent) { return AskFolder(*this, &parent); }

// The dialog object ends with this call, so its Items list is lost and the caller gets the first
// item alone.
Ref<FolderItem> GetOpenFolderItem(const std::string& filter)
{
    OpenDialog d;
    d.Filter = filter;
    return d.ShowModal();
}

Ref<FolderItem> GetSaveFolderItem(const std::string& filter, const std::string& defaultName)
{
    SaveAsDialog d;
    d.Filter = filter;
    d.SuggestedFileName = defaultName;
    return d.ShowModal();
}

Ref<FolderItem> SelectFolder()
{
    SelectFolderDialog d;
    return d.ShowModal();
}

namespace {
// The colour passed in is where the dialog starts and where the choice is stored; after a cancel
// it is unchanged.
bool SelectColorOnMain(Color& c, const std::string& prompt)
{
    if (g_answerer) {
        DialogRequest r;
        r.kind = DialogRequest::Kind::Color;
        r.text = prompt;
        r.color = c;
        DialogAnswer a = g_answerer(r);
        if (a.accepted) c = a.color;
        return a.accepted;
    }
    QColor q = QColorDialog::getColor(c.ToQColor(), nullptr, gui::ToQ(prompt));
    // An invalid colour is how QColorDialog reports a cancel.
    if (!q.isValid()) return false;
    c = Color::FromQColor(q);
    return true;
}
}   // namespace

bool SelectColor(Color& c, const std::string& prompt)
{
    bool chosen = false;
    RunOnMainContext([&] { chosen = SelectColorOnMain(c, prompt); });
    return chosen;
}

}   // namespace fw
