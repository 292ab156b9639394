#pragma once

namespace quiv {

// The engine serves the older build of the data server that outside programs were written
// against: no order storage tags, the outbound pallet tag's agency line without its reference,
// the receipt header writer that leaves the entry origin and retail pick-up at their defaults,
// and the confirmation text without the line break after the misc charges. Its main() says so
// once, before any data server exists; the client and the administration program never do.
void setEngineBuild();
bool isEngineBuild();

} // namespace quiv
