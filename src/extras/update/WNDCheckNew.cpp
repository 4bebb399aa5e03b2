/*
 * Builds the update window and shows the outcome of one check in it. CreateControls makes the
 * client as a control beside the visible ones and binds its events; Event_Open starts the check
 * with the running version, and VersionSocket_Finished turns the result code into texts and
 * buttons. The result can arrive before Event_Open is done, so finished_ keeps the progress texts
 * from overwriting it. Controls are fetched by name whenever they are needed.
 */
#include "extras/update/WNDCheckNew.h"

#include <memory>
#include <string>

#include "controls/Kit.h"
#include "core/MakerSite.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"

namespace {

// Weak, so this pointer by itself does not keep the window alive.
std::weak_ptr<WNDCheckNew> gInstance;

}   // namespace

WNDCheckNew::WNDCheckNew() { Construct(); }
WNDCheckNew::~WNDCheckNew() = default;

fw::Ref<WNDCheckNew> WNDCheckNew::Instance() { return fw::SharedWindow(gInstance); }

void WNDCheckNew::Layout()
{
    kit::Apply(
        *this,
        {.title = Localization::kCheckForUpdate(), .placement = 1, .width = 503, .height = 244, .visible = false});
}

void WNDCheckNew::CreateControls()
{
    // The client has no size and nothing to show; it is added as a control so that VersionSocket()
    // finds it by name.
    auto socket = fw::NewControl<MacPADVersionCheckSocket>("VersionSocket", 0, 0, 0, 0, 0);
    socket->Connected = [this] { VersionSocket_Connected(); };
    socket->Finished = [this](int32_t code) { VersionSocket_Finished(code); };
    AddControl(socket);

    auto wheel = fw::NewControl<fw::ProgressWheel>("ProgressIndicator", 1, 467, 14, 16, 16);
    // Hidden until Event_Open starts the check, and hidden again once a result is in.
    wheel->Visible = false;
    AddControl(wheel);

    AddControl(kit::Label("TxtINfo", {.left = 20, .top = 17, .width = 435, .height = 35, .tab = 2}, std::string(), {},
                          {.multiline = true}));

    auto notes = kit::Styled<fw::TextArea>("EditField1", {.left = 20, .top = 96, .width = 462, .height = 96, .tab = 3},
                                           {.size = 10});
    notes->ReadOnly = true;
    notes->Border = true;
    notes->ScrollbarVertical = true;
    notes->ScrollbarHorizontal = false;
    notes->UseFocusRing = true;
    notes->LimitText = 0;
    notes->AcceptTabs = false;
    notes->Alignment = fw::TextEdit::kAlignLeft;
    notes->TextColor = fw::Color::FromValue(0x000000);
    AddControl(notes);

    struct Label {
        int32_t left;
        std::string text;
    };
    // The position in this array becomes the control's index, so the order matters: 0 and 1 are
    // captions, 2 and 3 the values beside them. For i = 3 the label stands at left 325 with tab 7,
    // just before the OK button's 8. Each "<" stays until a version replaces it: s1_Open fills
    // index 3, VersionSocket_Finished index 2.
    const Label labels[] = {
        {20, Localization::kLatestVersion()}, {229, Localization::kYourVersion()}, {117, "<"}, {325, "<"}};
    for (int32_t i = 0; i < 4; ++i) {
        auto s = kit::Label("s1", {.left = labels[i].left, .top = 64, .width = 100, .height = 20, .tab = 4 + i},
                            labels[i].text);
        s->Index = i;
        // Takes i by value, because the handler may run after the loop variable is gone.
        s->Open = [this, i] { s1_Open(i); };
        AddControl(s);
    }

    auto ok = kit::Button("PushButton2", {.left = 413, .top = 204, .width = 69, .height = 20, .tab = 8},
                          kCommonStrings::kOK());
    // OK is both the default and the cancel button at first; when a newer version is found, the
    // default passes to Download and OK remains the cancel button.
    ok->Default = true;
    ok->Cancel = true;
    ok->Action = [this] { PushButton2_Action(); };
    AddControl(ok);

    auto download = kit::Button("PushButton1", {.left = 292, .top = 204, .width = 109, .height = 20, .tab = 9},
                                Localization::kDownload());
    download->Visible = false;
    download->Default = false;
    download->Cancel = false;
    download->Action = [this] { PushButton1_Action(); };
    AddControl(download);
}

fw::Ref<MacPADVersionCheckSocket> WNDCheckNew::VersionSocket()
{
    // The name must match the one given in CreateControls, and the type the one made there; the
    // same holds for the accessors below.
    return ControlAs<MacPADVersionCheckSocket>("VersionSocket");
}
fw::Ref<fw::ProgressWheel> WNDCheckNew::ProgressIndicator()
{
    return ControlAs<fw::ProgressWheel>("ProgressIndicator");
}
fw::Ref<fw::StaticText> WNDCheckNew::TxtINfo() { return ControlAs<fw::StaticText>("TxtINfo"); }
fw::Ref<fw::TextArea> WNDCheckNew::EditField1() { return ControlAs<fw::TextArea>("EditField1"); }
fw::Ref<fw::StaticText> WNDCheckNew::s1(int32_t index) { return ControlAs<fw::StaticText>("s1", index); }
fw::Ref<fw::PushButton> WNDCheckNew::PushButton2() { return ControlAs<fw::PushButton>("PushButton2"); }
fw::Ref<fw::PushButton> WNDCheckNew::PushButton1() { return ControlAs<fw::PushButton>("PushButton1"); }

void WNDCheckNew::s1_Open(int32_t index)
{
    // The other three labels keep the text they were made with.
    if (index == 3) s1(3)->Text = fw::App().LongVersion();
}

void WNDCheckNew::Event_Open()
{
    // The wheel is shown before the check starts: a check that ends inside CheckVersion hides it
    // again, and in the opposite order it would go on turning beside a finished result.
    ProgressIndicator()->Visible = true;
    VersionSocket()->CheckVersion(MakerSite::VersionDocumentURL(), fw::App().LongVersion());
    // A check that ended inside CheckVersion keeps its result on show.
    if (!finished_) TxtINfo()->Text = Localization::kConnecting();
}

void WNDCheckNew::VersionSocket_Connected()
{
    // Leaves a result that is already on show in place.
    if (!finished_) TxtINfo()->Text = Localization::kConnected();
}

void WNDCheckNew::VersionSocket_Finished(int32_t code)
{
    // Set before anything is shown, since Event_Open reads it right after CheckVersion returns.
    finished_ = true;
    ProgressIndicator()->Visible = false;
    fw::Ref<MacPADVersionCheckSocket> socket = VersionSocket();
    if (code == MacPADVersionCheckSocket::kNewVersionFound) {
        s1(2)->Text = socket->NewVersion();
        EditField1()->Text = socket->ReleaseNotes();
        PushButton1()->Visible = true;
        // Download becomes visible and default only on this path; after any other result it stays
        // hidden and OK remains the default.
        PushButton1()->Default = true;
        PushButton2()->Default = false;
        TxtINfo()->Text = Localization::kNewVersionAvailableNote();
    } else if (code == MacPADVersionCheckSocket::kNoNewVersion) {
        // With nothing newer published, the running version is shown as the latest, so both values
        // read the same.
        s1(2)->Text = fw::App().LongVersion();
        TxtINfo()->Text = Localization::kNoNewVersion();
    } else {
        // A failure is told as one, not as an up-to-date check; the latest version stays unknown.
        s1(2)->Text = "";
        // The window's own text for an unreachable server takes precedence over the client's
        // message, which is used for the other failures.
        const std::string why =
            socket->ServerUnreachable() ? Localization::kUpdateServerUnreachable() : socket->ErrorMessage();
        // The reason takes the place of "^0" in the localized sentence, so a translation can put
        // it wherever its grammar needs it.
        TxtINfo()->Text = fw::Replace(Localization::kUpdateCheckFailed(), "^0", why);
    }
}

// Opens the product page rather than a download address; the client checks the address first and
// only beeps when it is not allowed.
void WNDCheckNew::PushButton1_Action() { VersionSocket()->OpenProductPage(); }

void WNDCheckNew::PushButton2_Action() { Close(); }
