/*
 * Adjusts landscape print margins for the engine and appends an optional token to a view's user
 * agent.
 */
#include "platform/gui/WebEngineSettings.h"

namespace ql::web {

PageSetup PaperMargins(const PageSetup& layout)
{
    if (!layout.landscape)
        return layout;
    PageSetup paper = layout;
    // Left 10, right 20, top 5, bottom 15 give bottom 25 and right 10, keeping the sums 30 and 20.
    paper.bottomMm = layout.leftMm + layout.rightMm - layout.topMm;
    paper.rightMm = layout.topMm + layout.bottomMm - layout.leftMm;
    return paper;
}

std::string ComposeUserAgent(const std::string& engineUserAgent, const std::string& token)
{
    if (token.empty())
        return engineUserAgent;
    return engineUserAgent + " " + token;
}

}  // namespace ql::web
