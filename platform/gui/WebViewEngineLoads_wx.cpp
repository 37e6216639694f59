// WebViewEngine: loads, the page scheme that serves page files without their scripts, and the
// navigation policy.
#include "platform/gui/PageScheme.h"
#include "platform/gui/WebViewEngineImpl_wx.h"

#include "platform/core/SafeFile.h"

namespace ql::web {

void WebViewEngine::Impl::ServePage(WebKitURISchemeRequest* request, gpointer)
{
    const char* uriText = webkit_uri_scheme_request_get_uri(request);
    std::string uri = uriText ? uriText : "";
    // The fragment is cut so that "page.html#top" is looked up as "page.html". That matches the
    // override address, which LoadHtml stores without a fragment, and it gives a file path with no
    // fragment.
    uri = uri.substr(0, uri.find('#'));
    WebKitWebView* v = webkit_uri_scheme_request_get_web_view(request);
    // The scheme is registered without user data, so the engine is found through kEngineKey on the
    // requesting view. ServePagesWithoutScripts sets that key and the destructor clears it. A view
    // that never asked for the scheme, or whose engine is gone, gets null here, and its request
    // ends as not found.
    auto* d = v ? static_cast<Impl*>(g_object_get_data(G_OBJECT(v), kEngineKey)) : nullptr;
    GInputStream* in = nullptr;
    gint64 length = -1;
    std::string type;
    // The markup from LoadHtml is served once. It is moved out and reset, so a later request for
    // the same address goes to the file branch instead.
    if (d && d->pageOverride && d->pageOverride->first == uri) {
        std::string html = std::move(d->pageOverride->second);
        d->pageOverride.reset();
        length = static_cast<gint64>(html.size());
        // g_bytes_new copies the markup, and the memory stream keeps its own reference to the
        // bytes. That is why the local reference can be dropped at once.
        GBytes* bytes = g_bytes_new(html.data(), html.size());
        in = g_memory_input_stream_new_from_bytes(bytes);
        g_bytes_unref(bytes);
        type = "text/html";
    } else {
        // Only views that asked for the scheme read files through it.
        std::string path = d ? PageSchemeUrlToPath(uri) : "";
        // An empty path covers two cases: a missing engine, and an address that
        // PageSchemeUrlToPath does not turn into a file.
        if (path.empty()) {
            GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page");
            webkit_uri_scheme_request_finish_error(request, err);
            g_error_free(err);
            return;
        }
        GFile* file = g_file_new_for_path(path.c_str());
        GError* err = nullptr;
        // A missing or unreadable file fails here, and the error from g_file_read is passed on to
        // the request as it is.
        GFileInputStream* fin = g_file_read(file, nullptr, &err);
        g_object_unref(file);
        if (!fin) {
            webkit_uri_scheme_request_finish_error(request, err);
            g_error_free(err);
            return;
        }
        // A known size gives the response its length. Otherwise length stays -1, which the
        // response treats as unknown.
        if (GFileInfo* info = g_file_input_stream_query_info(fin, G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, nullptr)) {
            length = g_file_info_get_size(info);
            g_object_unref(info);
        }
        gboolean uncertain = FALSE;
        // The type is guessed from the file name alone, since no data is passed. It is kept only
        // when the guess is certain; otherwise the response goes out without a content type.
        gchar* guessed = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
        gchar* mime = guessed ? g_content_type_get_mime_type(guessed) : nullptr;
        if (mime && !uncertain)
            type = mime;
        g_free(mime);
        g_free(guessed);
        in = G_INPUT_STREAM(fin);
    }
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(in, length);
    if (!type.empty())
        webkit_uri_scheme_response_set_content_type(response, type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // This header carries kPageSchemePolicy, which is what keeps the page's scripts from running
    // on every response of this scheme, from a file or from an override.
    soup_message_headers_append(headers, "Content-Security-Policy", kPageSchemePolicy);
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(in);
}

// Sets the view's default charset before a page-file load. The file is read up to
// kMaxServedPageBytes and given to UndeclaredPageCharset. An empty path, an unreadable file, or an
// empty answer falls back to kDefaultPageCharset. The setting applies to the loads that follow it.
void WebViewEngine::Impl::ReadPagesIn(const std::string& path)
{
    // A page that does not say its set is read in the view's default one; our pages are UTF-8,
    // but a page written elsewhere in a single-byte set would lose each such byte.
    std::string charset;
    if (!path.empty())
        if (std::optional<std::string> bytes = ReadFileBytes(path, kMaxServedPageBytes))
            charset = UndeclaredPageCharset(*bytes);
    webkit_settings_set_default_charset(webkit_web_view_get_settings(native),
                                        charset.empty() ? kDefaultPageCharset : charset.c_str());
}

// Before initialLoadDone, events belong to the view's own starting page. Its first FINISHED
// releases any deferred Load or LoadHtml, and the events that follow are those of our loads.
void WebViewEngine::Impl::OnLoadChanged(WebKitWebView*, WebKitLoadEvent ev, gpointer p)
{
    auto* d = static_cast<Impl*>(p);
    WebViewEngine* e = d->self;
    if (!d->initialLoadDone) {
        if (ev == WEBKIT_LOAD_FINISHED) {
            d->initialLoadDone = true;
            // Moving the load out empties deferredLoad, so IsLoading no longer counts it. The Load
            // it calls now sees initialLoadDone and goes ahead instead of deferring again.
            if (auto load = std::move(d->deferredLoad))
                load();
        }
        return;
    }
    if (ev == WEBKIT_LOAD_COMMITTED) {
        // The generation counts documents. It also rises on failure and when the page's process
        // ends, so DocumentGeneration changes whenever the document may have changed.
        ++d->generation;
        // The engine's error page for a failed load is no document of ours.
        bool errorPage = d->loadFailed && e->Url() == d->failedUri;
        if (!errorPage) {
            d->loadFailed = false;
            // hasDocument is set only once some Load or LoadHtml has been asked for, so a commit
            // before any such request does not count as a document.
            if (d->navigationRequested)
                d->hasDocument = true;
        }
        if (e->OnCommitted)
            Guarded([&] { e->OnCommitted(); });
    } else if (ev == WEBKIT_LOAD_FINISHED) {
        // Finishing, failing and the process ending each call gate.LoadEnded.
        d->gate.LoadEnded();
        if (e->OnLoaded)
            Guarded([&] { e->OnLoaded(e->Url()); });
    }
}

// Returning FALSE lets WebKit go on with its own handling, including its error page; returning
// TRUE stops that. Failures of the starting page, cancellations and policy interruptions leave the
// state as it is.
gboolean WebViewEngine::Impl::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer p)
{
    auto* d = static_cast<Impl*>(p);
    WebViewEngine* e = d->self;
    if (!d->initialLoadDone)
        return FALSE;
    // A load given up for another one, or a response handed elsewhere: what was there stays.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        return FALSE;
    // failedUri is kept so that OnLoadChanged can recognise the error page when it commits under
    // this address.
    d->loadFailed = true;
    d->failedUri = uri ? uri : "";
    d->hasDocument = false;
    ++d->generation;
    d->gate.LoadEnded();
    if (e->OnLoadFailed) {
        std::string why = error && error->message ? error->message : "the page could not be loaded";
        Guarded([&] { e->OnLoadFailed(d->failedUri, why); });
    }
    // With showErrorPages off, the signal counts as handled, no error page is shown, and the view
    // keeps what it showed.
    return e->showErrorPages ? FALSE : TRUE;
}

// Only navigation actions are examined; every other decision type returns FALSE and keeps WebKit's
// default. Returning TRUE marks the decision as taken here.
gboolean WebViewEngine::Impl::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                             WebKitPolicyDecisionType type, gpointer p)
{
    auto* d = static_cast<Impl*>(p);
    WebViewEngine* e = d->self;
    // The gate starts only after the initial load, so the view's own starting page is never
    // blocked.
    bool gated = d->gated && d->initialLoadDone;
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || (!e->OnNavigation && !gated))
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
    NavigationRequest r;
    if (const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr)
        r.url = uri;
    // A navigation the gate refuses is ignored before OnNavigation is asked, so the hook never
    // sees it.
    if (gated && !d->gate.Decide(r.url, action && webkit_navigation_action_is_redirect(action))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // Without a request there is no address to judge, so the navigation goes ahead by default.
    if (!request || !e->OnNavigation)
        return FALSE;
    r.linkClick = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    NavigationVerdict v = NavigationVerdict::Allow;
    // v starts as Allow, so if Guarded does not let the hook return a verdict, the navigation is
    // allowed.
    Guarded([&] { v = e->OnNavigation(r); });
    if (v != NavigationVerdict::Ignore)
        return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// When the web process ends, the document is gone. The generation rises so that callers holding an
// older generation can see the document changed.
void WebViewEngine::Impl::OnProcessGone(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer p)
{
    auto* d = static_cast<Impl*>(p);
    d->hasDocument = false;
    ++d->generation;
    d->gate.LoadEnded();
    WebViewEngine* e = d->self;
    if (e->OnProcessGone)
        Guarded([&] { e->OnProcessGone(); });
}

// The scheme is registered once per web context, which the kSchemeKey mark records for any other
// view sharing that context. Each view then stores its Impl under kEngineKey for ServePage.
// servesPages makes later calls do nothing. Loads started before this call do not use the scheme.
void WebViewEngine::ServePagesWithoutScripts()
{
    if (!d_->Live() || d_->servesPages)
        return;
    WebKitWebContext* context = webkit_web_view_get_context(d_->native);
    if (!g_object_get_data(G_OBJECT(context), kSchemeKey)) {
        webkit_web_context_register_uri_scheme(context, kPageScheme, &Impl::ServePage, nullptr, nullptr);
        // Like a file: its pages may show local pictures.
        webkit_security_manager_register_uri_scheme_as_local(webkit_web_context_get_security_manager(context),
                                                             kPageScheme);
        g_object_set_data(G_OBJECT(context), kSchemeKey, GINT_TO_POINTER(1));
    }
    g_object_set_data(G_OBJECT(d_->native), kEngineKey, d_.get());
    d_->servesPages = true;
}

// This only sets the flag. OnDecidePolicy applies it once initialLoadDone is true.
void WebViewEngine::FollowOwnLoadsOnly() { d_->gated = true; }

// Before the starting page ends, the load is stored as deferredLoad and replaces any earlier
// deferred Load or LoadHtml. For example, Load(a) followed by LoadHtml(h) runs only LoadHtml(h).
void WebViewEngine::Load(const std::string& url)
{
    if (!d_->Live())
        return;
    d_->navigationRequested = true;
    if (!d_->initialLoadDone) {
        d_->deferredLoad = [this, url] { Load(url); };
        return;
    }
    std::string target = url;
    if (d_->servesPages) {
        // ToPageSchemeUrl gives "" for addresses it does not serve. Those load as given, and
        // SetScriptMarkup is passed true only for page-scheme loads.
        std::string page = ToPageSchemeUrl(url);
        d_->SetScriptMarkup(!page.empty());
        if (!page.empty())
            target = page;
        // A leftover override from an earlier LoadHtml is dropped, so this load reads the file
        // itself.
        d_->pageOverride.reset();
        d_->ReadPagesIn(page.empty() ? "" : PageSchemeUrlToPath(page));
    }
    // StartOwnLoad comes before the engine is told to load, so the gate already knows of this load
    // when the navigation is decided.
    d_->StartOwnLoad(target);
    webkit_web_view_load_uri(d_->native, target.c_str());
}

// With the page scheme, the markup is kept as pageOverride and served by ServePage under a
// page-scheme address. An empty base or "about:blank" uses kPageSchemeBlank. For example, base
// "…/a.html#top" loads its page address without "#top", which is the key ServePage compares after
// cutting its own fragment.
void WebViewEngine::LoadHtml(const std::string& html, const std::string& baseUrl)
{
    if (!d_->Live())
        return;
    d_->navigationRequested = true;
    if (!d_->initialLoadDone) {
        d_->deferredLoad = [this, html, baseUrl] { LoadHtml(html, baseUrl); };
        return;
    }
    if (d_->servesPages) {
        std::string page = ToPageSchemeUrl(baseUrl);
        if (page.empty() && (baseUrl.empty() || baseUrl == "about:blank"))
            page = kPageSchemeBlank;
        d_->SetScriptMarkup(!page.empty());
        // Markup handed over as a string has no file to read a charset from, so the default is
        // used.
        d_->ReadPagesIn("");
        if (!page.empty()) {
            page = page.substr(0, page.find('#'));
            d_->pageOverride.emplace(page, html);
            d_->StartOwnLoad(page);
            webkit_web_view_load_uri(d_->native, page.c_str());
            return;
        }
    }
    d_->StartOwnLoad("");  // the engine names such a load after its base in its own way
    webkit_web_view_load_html(d_->native, html.c_str(), baseUrl.empty() ? nullptr : baseUrl.c_str());
}

// The own load is recorded only when there is history to go to, so no load is started when nothing
// would happen.
void WebViewEngine::GoBack()
{
    if (d_->Live() && webkit_web_view_can_go_back(d_->native)) {
        d_->StartOwnLoad("");
        webkit_web_view_go_back(d_->native);
    }
}

void WebViewEngine::GoForward()
{
    if (d_->Live() && webkit_web_view_can_go_forward(d_->native)) {
        d_->StartOwnLoad("");
        webkit_web_view_go_forward(d_->native);
    }
}

// Stop records no own load; the ended load reaches gate.LoadEnded through the load-changed or
// load-failed signal.
void WebViewEngine::Stop()
{
    if (d_->Live())
        webkit_web_view_stop_loading(d_->native);
}

void WebViewEngine::Reload()
{
    if (d_->Live()) {
        d_->StartOwnLoad("");
        webkit_web_view_reload(d_->native);
    }
}

bool WebViewEngine::LoadFailed() const { return d_->loadFailed; }

// A load still waiting for the starting page counts as loading.
bool WebViewEngine::IsLoading() const
{
    return d_->Live() && (webkit_web_view_is_loading(d_->native) || d_->deferredLoad);
}

std::string WebViewEngine::Url() const
{
    if (!d_->Live())
        return "";
    const char* u = webkit_web_view_get_uri(d_->native);
    return u ? u : "";
}

bool WebViewEngine::HasDocument() const { return d_->Live() && d_->hasDocument; }

// DocumentGeneration is the counter that OnLoadChanged, OnLoadFailed and OnProcessGone raise.
// Comparing two readings tells whether the document changed between them.
std::uint64_t WebViewEngine::DocumentGeneration() const { return d_->generation; }

}  // namespace ql::web
