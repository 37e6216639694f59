/*
 * Builds the browser host control around a web view engine and routes the engine's events to the
 * document-host side of TWebHostCore. The constructor makes the engine, lays it out, hooks its
 * callbacks and binds the owner window's events. The destructor takes all of this down again
 * before the engine is released. Keys become key-down messages for the host's accelerators, focus
 * shows or hides the host's UI, and navigation requests go through DecideNavigation. Work deferred
 * with CallAfter goes through a weak reference, since the host may be gone when it runs.
 */
#include "components/browserhost/WebHost_wx.h"
#include "components/browserhost/WebHostDialogs_wx.h"
#include "platform/gui/GuiThreadPost_wx.h"
#include "platform/gui/SelectionWatch_wx.h"

#include "platform/gui/ScriptDocument.h"
#include "platform/gui/WebUrls.h"
#include "platform/gui/WebViewEngine_wx.h"

#include <gtk/gtk.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>
#include <wx/webview.h>

namespace ql {

using namespace ql::com;

namespace {

// The virtual key code of a wx key, and whether it is one of the dedicated (extended) keys.
std::uintptr_t VirtualKeyOf(int key, bool& extended)
{
    extended = false;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return static_cast<std::uintptr_t>(key);
    // Lower-case letters fold to the upper-case code, so 'q' and 'Q' both give 'Q'.
    if (key >= 'a' && key <= 'z')
        return static_cast<std::uintptr_t>(key) - 'a' + 'A';
    // Function keys map in order from 0x70: WXK_F3 is two past WXK_F1 and gives 0x72.
    if (key >= WXK_F1 && key <= WXK_F24)
        return 0x70 + static_cast<std::uintptr_t>(key - WXK_F1);
    struct Map {
        int wx;
        std::uintptr_t vk;
        bool extended;
    };
    // The keypad variants share their codes with the dedicated keys and differ only in the
    // extended flag.
    static const Map kKeys[] = {
        {WXK_BACK, 0x08, false},          {WXK_TAB, 0x09, false},           {WXK_RETURN, 0x0D, false},
        {WXK_NUMPAD_ENTER, 0x0D, true},   {WXK_ESCAPE, 0x1B, false},        {WXK_SPACE, 0x20, false},
        {WXK_PAGEUP, 0x21, true},         {WXK_PAGEDOWN, 0x22, true},       {WXK_END, 0x23, true},
        {WXK_HOME, 0x24, true},           {WXK_LEFT, 0x25, true},           {WXK_UP, 0x26, true},
        {WXK_RIGHT, 0x27, true},          {WXK_DOWN, 0x28, true},           {WXK_INSERT, 0x2D, true},
        {WXK_DELETE, 0x2E, true},         {WXK_NUMPAD_PAGEUP, 0x21, false}, {WXK_NUMPAD_PAGEDOWN, 0x22, false},
        {WXK_NUMPAD_END, 0x23, false},    {WXK_NUMPAD_HOME, 0x24, false},   {WXK_NUMPAD_LEFT, 0x25, false},
        {WXK_NUMPAD_UP, 0x26, false},     {WXK_NUMPAD_RIGHT, 0x27, false},  {WXK_NUMPAD_DOWN, 0x28, false},
        {WXK_NUMPAD_INSERT, 0x2D, false}, {WXK_NUMPAD_DELETE, 0x2E, false},
    };
    for (const auto& m : kKeys)
        if (m.wx == key) {
            extended = m.extended;
            return m.vk;
        }
    // 0 means the key has no code here; OnKey then passes it on untouched.
    return 0;
}

}  // namespace

// When the engine cannot be made the constructor stops here: nothing is laid out, hooked or bound,
// Ok() is false, and each member that uses engine_ checks it first.
TWebHost::TWebHost(wxWindow* parent, Launcher& launcher, wxWindowID id) : wxPanel(parent, id), TWebHostCore(launcher)
{
    engine_ = web::WebViewEngine::Create(this);
    if (!engine_)
        return;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(engine_->View(), 1, wxEXPAND);
    SetSizer(sizer);
    // Asked when the engine needs it, so it reflects PrintOptions at that moment and not at
    // construction.
    engine_->PageSetupSource = [this] { return PageSetupOf(PrintOptions); };
    HookEngine();
    engine_->Apply(EngineSettings());

    // Null when the top-level parent is no wxTopLevelWindow; then activation, menu closing and
    // dialogs go unwatched, and the destructor skips the unbinding.
    owner_ = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(parent));
    if (owner_) {
        owner_->Bind(wxEVT_ACTIVATE, &TWebHost::OnOwnerActivate, this);
        owner_->Bind(wxEVT_MENU_CLOSE, &TWebHost::OnOwnerMenuClosed, this);
        WatchDialogs();
    }
    WatchMoments();
    WatchClipboard();
    WatchDrags();
    WatchServiceRequests();
}

// Where no compositor keeps the windows' contents, a menu's window leaves its picture on the
// view when it goes, and the engine does not draw over it by itself: the window is drawn anew.
void TWebHost::OnOwnerMenuClosed(wxMenuEvent& event)
{
    // Skipped so the owner's other handlers still see the event.
    event.Skip();
    // Once the menu's window is gone, which is after this event.
    CallAfter([owner = owner_] {
        if (owner && owner->GetHandle())
            gtk_widget_queue_draw(owner->GetHandle());
    });
}

// Undoes the constructor: watchers and signal handlers first, so no toolkit signal reaches a
// half-destroyed host, then the owner's bindings. Then come the engine callbacks: they capture
// this, and engine_ is shared, so the engine can outlive this reset.
TWebHost::~TWebHost()
{
    dialogWatch_.reset();
    UnwatchMoments();
    UnwatchClipboard();
    UnwatchDrags();
    if (engine_ && engine_->Native())  // the drag and service hooks on the engine's widget
        g_signal_handlers_disconnect_by_data(engine_->Native(), this);
    if (owner_)
        owner_->Unbind(wxEVT_ACTIVATE, &TWebHost::OnOwnerActivate, this);
    if (owner_)
        owner_->Unbind(wxEVT_MENU_CLOSE, &TWebHost::OnOwnerMenuClosed, this);
    if (engine_) {
        engine_->ExposeExternal(nullptr);
        engine_->OnContextMenu = nullptr;
        engine_->OnScriptDialog = nullptr;
        engine_->OnNavigation = nullptr;
        engine_->OnClose = nullptr;
        engine_->OnHoverLink = nullptr;
        engine_->OnLoaded = nullptr;
        engine_->PageSetupSource = nullptr;
        engine_.reset();
    }
}

void TWebHost::HookEngine()
{
    // Hooks the engine calls while the host lives capture this directly; those that defer work
    // check this weak reference, which reads null once the host is destroyed.
    wxWeakRef<TWebHost> self(this);
    wxWebView* view = engine_->View();
    view->Bind(wxEVT_CHAR_HOOK, &TWebHost::OnKey, this);
    view->Bind(wxEVT_SET_FOCUS, &TWebHost::OnFocus, this);
    view->Bind(wxEVT_KILL_FOCUS, &TWebHost::OnFocus, this);

    engine_->ExposeExternal([this](const std::string& method, const json::Array& args, json::Value& result,
                                   std::string& error) { return InvokeExternal(method, args, result, error); });
    // The host gets the document's command target when there is one; the engine is told true only
    // when ShowContextMenu returns S_OK.
    engine_->OnContextMenu = [this](const web::ContextMenuRequest& r) {
        dochost::POINT pt{r.screenX, r.screenY};
        ComPtr<IUnknown> target;
        if (ComPtr<IDispatch> doc = Document())
            doc->QueryInterface(IOleCommandTarget::IID_, target.putVoid());
        return ShowContextMenu(dochost::ContextMenuKind(r.editable, r.image, r.link, r.selection), &pt, target.get(),
                               nullptr) == S_OK;
    };
    engine_->OnScriptDialog = [this](const web::ScriptDialogRequest& r) -> std::optional<bool> {
        if (r.kind == web::ScriptDialogKind::Prompt)
            return std::nullopt;  // a message box cannot answer with text
        // An alert gets OK with a warning icon, a confirm gets OK and Cancel with a question icon;
        // only IDOK answers true.
        std::int32_t type = r.kind == web::ScriptDialogKind::Alert ? dochost::MB_OK | dochost::MB_ICONWARNING
                                                                   : dochost::MB_OKCANCEL | dochost::MB_ICONQUESTION;
        std::int32_t result = 0;
        if (ShowMessage(WideFromUtf8(r.message), u"", type, u"", 0, &result) != S_OK)
            return std::nullopt;
        return result == dochost::IDOK;
    };
    engine_->OnNavigation = [this, self](const web::NavigationRequest& r) {
        // A URL loaded for LoadInstead is allowed once without a second decision. Example:
        // DecideNavigation gives LoadInstead with url U, this request is ignored, and the deferred
        // call marks and loads U. U's own request then matches here, is allowed, and the mark is
        // cleared.
        if (!translatedTarget_.empty() && r.url == translatedTarget_) {
            translatedTarget_.clear();
            return web::NavigationVerdict::Allow;
        }
        NavigationDecision d = DecideNavigation(r.url, engine_->Url(), r.linkClick, r.newWindow);
        switch (d.action) {
        case NavigationAction::Allow:
            return web::NavigationVerdict::Allow;
        case NavigationAction::LoadInstead:
            CallAfter([self, url = d.url] {
                if (self && self->engine_) {
                    self->translatedTarget_ = url;
                    self->engine_->Load(url);
                }
            });
            return web::NavigationVerdict::Ignore;
        case NavigationAction::OpenExternally:
            CallAfter([self, url = d.url] {
                if (self)
                    self->launcher().OpenWithDesktop(url);
            });
            return web::NavigationVerdict::Ignore;
        case NavigationAction::Ignore:
            break;
        }
        return web::NavigationVerdict::Ignore;
    };
    engine_->OnClose = [this, self] {
        CallAfter([self] {
            if (self)
                self->CloseRequested();
        });
    };
    engine_->OnHoverLink = [this](const std::string& link) {
        if (OnStatusTextChange)
            OnStatusTextChange(link);
    };
    engine_->OnLoaded = [this, self](const std::string& url) {
        CallAfter([self, url] {
            if (self && self->OnDocumentComplete) {
                ComPtr<IDispatch> doc = self->Document();
                self->OnDocumentComplete(doc.get(), url);
            }
        });
    };
}

// Skip is set first, so the key reaches the engine unless help or the host's accelerators claim it
// below.
void TWebHost::OnKey(wxKeyEvent& event)
{
    event.Skip();
    bool extended = false;
    std::uintptr_t vk = VirtualKeyOf(event.GetKeyCode(), extended);
    if (vk == 0)
        return;
    // An F1 with no modifier never goes to the accelerators, and it is consumed only when ShowHelp
    // returns S_OK.
    if (vk == 0x70 && !event.HasAnyModifiers()) {  // F1 asks the host for help
        if (ShowHelp(WideFromUtf8(HelpFile), 0, 0, {event.GetX(), event.GetY()}, nullptr) == S_OK)
            event.Skip(false);
        return;
    }
    dochost::MSG msg;
    msg.message = dochost::WM_KEYDOWN;
    msg.wParam = vk;
    // The extended flag travels in lParam, as VirtualKeyOf set it.
    msg.lParam = extended ? dochost::KF_EXTENDED_BIT : 0;
    msg.time = static_cast<std::uint32_t>(event.GetTimestamp());
    // Keys that KeyBypassesAccelerators names go on to the engine without being offered to the
    // host.
    if (dochost::KeyBypassesAccelerators(msg.wParam, msg.lParam))
        return;
    if (TranslateAccelerator(&msg, nullptr, 0) == S_OK)
        event.Skip(false);  // the host took it as an accelerator
}

void TWebHost::OnFocus(wxFocusEvent& event)
{
    event.Skip();
    // Both focus events come here. Gaining focus shows the host's UI with the document's command
    // target, if any, and losing it hides the UI.
    if (event.GetEventType() == wxEVT_SET_FOCUS) {
        ComPtr<IOleCommandTarget> target;
        if (ComPtr<IDispatch> doc = Document())
            doc->QueryInterface(IOleCommandTarget::IID_, target.putVoid());
        ShowUI(0, nullptr, target.get(), nullptr, nullptr);
    } else {
        HideUI();
    }
}

void TWebHost::OnOwnerActivate(wxActivateEvent& event)
{
    event.Skip();
    OnFrameWindowActivate(event.GetActive());
    OnDocWindowActivate(event.GetActive());
}

void TWebHost::CloseRequested()
{
    // OnCloseQuery may set canClose false to keep the view; with no handler the close goes ahead.
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(*this, canClose);
    if (!canClose)
        return;
    // The page's window goes: the view stops and is hidden; its owner keeps the control.
    Stop();
    Hide();
    if (GetParent())
        GetParent()->Layout();
}

void TWebHost::GoBack()
{
    if (engine_)
        engine_->GoBack();
}

void TWebHost::GoForward()
{
    if (engine_)
        engine_->GoForward();
}

void TWebHost::Stop()
{
    if (engine_)
        engine_->Stop();
}

void TWebHost::RefreshPage()
{
    if (engine_)
        engine_->Reload();
}

std::string TWebHost::LocationURL() const { return engine_ ? engine_->Url() : ""; }

ComPtr<IDispatch> TWebHost::Document()
{
    if (!engine_)
        return nullptr;
    // Made from the engine on each call; null when that fails.
    ComPtr<IHTMLDocument2> doc = web::MakeScriptDocument(engine_);
    return doc ? ComPtr<IDispatch>(doc.get()) : nullptr;
}

void TWebHost::Navigate2(const Variant& target)
{
    if (!engine_)
        return;
    // The engine starts with its first document and asks where its options are kept.
    engine_->OptionRoot = OptionRoot();
    // Text loads through NavigationUrl, and a byte array is read as an item id list whose path is
    // loaded. Any other kind, a malformed list or a list with no path loads nothing.
    if (const std::u16string* text = target.AsText()) {
        engine_->Load(web::NavigationUrl(Utf8FromWide(*text)));
        return;
    }
    if (const auto* bytes = target.AsBytes()) {
        auto list = shell::ItemIdList::FromBytes(bytes->data(), bytes->size());
        if (!list)
            return;
        std::string path = PathOfItemIdList(*list);
        if (!path.empty())
            engine_->Load(web::NavigationUrl(path));
    }
}

// Any ambient property change, whatever its DISPID, re-applies the whole engine settings.
void TWebHost::AmbientPropertyChanged(DISPID)
{
    if (engine_)
        engine_->Apply(EngineSettings());
}

}  // namespace ql
