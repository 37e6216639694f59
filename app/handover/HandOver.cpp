/*
 * Builds and reads the text a second start sends to the running instance, and turns the outcome of
 * a send into a result and a printed line. HandOverText joins up to three arguments into CR LF
 * lines, which ParseHandOverText splits back into file, URL and title. SendHandOverWithRetry
 * repeats a caller's single send while nobody listens. HandOverSendForReply maps the receiver's
 * numeric reply to a HandOverSend, and HandOverFailureLine words that result.
 */
#include "app/handover/HandOver.h"

#include "foundation/PageLimit.h"
#include "foundation/VekBaseClass.h"
#include "platform/core/SafeFile.h"

namespace ql {

std::string HandOverText(const std::vector<std::string>& args)
{
    std::string text;
    for (std::size_t i = 0; i < args.size() && i < 3; ++i) {
        if (i > 0)
            text += "\r\n";
        // A line break of its own would shift the lines the receiver reads: it becomes a blank.
        for (char c : args[i])
            text += c == '\r' || c == '\n' ? ' ' : c;
    }
    return text;
}

ClipHandOver ParseHandOverText(std::string_view text)
{
    // Everything from the first NUL on is dropped, so a zero-padded buffer gives the same lines;
    // without a NUL, find returns npos and the whole text stays.
    text = text.substr(0, text.find('\0'));
    StringList lines = SplitLines(text);
    ClipHandOver h;
    if (lines.size() > 0)
        h.File = lines[0];
    if (lines.size() > 1)
        h.Url = lines[1];
    if (lines.size() > 2)
        h.Title = lines[2];
    return h;
}

std::string AbsoluteClipPath(const std::string& arg, const std::string& cwd)
{
    // An empty argument, an absolute path or an unknown working folder is returned unchanged.
    if (arg.empty() || arg[0] == '/' || cwd.empty())
        return arg;
    std::string full = cwd.back() == '/' ? cwd + arg : cwd + "/" + arg;
    // For example, "clip.htm" run from "/home/u" becomes "/home/u/clip.htm" only if that file
    // exists; "forcehide" stays as given.
    return FileExists(full) ? full : arg;
}

HandOverSend SendHandOverWithRetry(const std::function<HandOverSend()>& send, const std::function<void(int)>& wait,
                                   const std::function<bool()>& instanceRuns, int patienceMs, int retryMs)
{
    HandOverSend result = send();
    // Only the retry steps are counted, not the time each send takes: with the defaults 5000 and
    // 100 there are at most 50 retries after the first try. The loop also stops once another
    // result comes back or the lock is no longer held.
    for (int waited = 0; result == HandOverSend::NoReceiver && waited < patienceMs && instanceRuns();
         waited += retryMs) {
        wait(retryMs);
        result = send();
    }
    return result;
}

std::string HandOverFailureLine(HandOverSend result)
{
    switch (result) {
    case HandOverSend::Delivered:
        return {};
    case HandOverSend::NoReceiver:
        return "quillory: the running Quillory did not take the clip (its drop zone is not listening); nothing was handed over.";
    case HandOverSend::Refused:
        return "quillory: the running Quillory refused the clip: the clip file given is no readable file.";
    case HandOverSend::Busy:
        return "quillory: the running Quillory refused the clip: too many clips wait for their Save homepage "
               "dialog; nothing was handed over, try again once they are saved.";
    case HandOverSend::TooLarge:
        // The shift turns bytes into whole megabytes, rounded down.
        return "quillory: the running Quillory refused the clip: the clip file is larger than a page may be (" +
               std::to_string(kMaxPageBytes >> 20) + " MB).";
    case HandOverSend::NotKept:
        return "quillory: the running Quillory refused the clip: it could not keep it safely on disk (its error log "
               "says why); nothing was handed over.";
    case HandOverSend::Failed:
        break;
    }
    return "quillory: handing the clip over to the running Quillory failed; nothing was handed over.";
}

HandOverSend HandOverSendForReply(std::int64_t reply)
{
    if (reply == static_cast<std::int64_t>(HandOverReply::Taken))
        return HandOverSend::Delivered;
    // Any reply not named below, unknown numbers included, counts as a refusal.
    switch (static_cast<HandOverReply>(reply)) {
    case HandOverReply::Busy:
        return HandOverSend::Busy;
    case HandOverReply::ClipTooLarge:
        return HandOverSend::TooLarge;
    case HandOverReply::NotKept:
        return HandOverSend::NotKept;
    default:
        return HandOverSend::Refused;
    }
}

}  // namespace ql
