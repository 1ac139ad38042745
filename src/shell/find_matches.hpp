#pragma once

#include <string>

namespace shell {

/// Which of a search's matches is selected, as a find bar shows it. The
/// engine reports how many matches there are but not which one it selected,
/// so the position follows the user's steps from the first match, wrapping
/// around as the search does. UI thread only.
class FindMatches {
public:
    /// A new search found `total` matches and selected the first.
    void counted(unsigned total);
    void next();
    void previous();
    /// The search was cleared.
    void reset() { counted(0); }

    unsigned total() const { return m_total; }
    /// 1-based; 0 without matches.
    unsigned current() const { return m_current; }
    /// "current/total", or empty without matches.
    std::string position() const;

private:
    unsigned m_total = 0;
    unsigned m_current = 0;
};

} // namespace shell
