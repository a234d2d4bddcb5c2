/*
 * Keeps one session object; resetSession() assigns into it, so references from session() stay
 * valid.
 */
#include "SessionState.h"

namespace zz {

namespace {
SessionState g_session;
}

SessionState& session()
{
    return g_session;
}

void resetSession()
{
    g_session = SessionState{};
}

} // namespace zz
