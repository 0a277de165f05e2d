#pragma once
#include <QString>

namespace platform::browser_detail {

// The name under which the host object is published on the page's channel.
inline constexpr char hostObjectName[] = "vantoHost";

// The whole script that runs in the page's isolated world: qwebchannel.js
// followed by the bridge, which defines `__vantoBridge` there (snapshot,
// binding, click collection, writes back into the page, print preparation).
QString bridgeScriptSource();

}  // namespace platform::browser_detail
