#pragma once

namespace Linkora
{
/** Fills the registry of device-family themes (start-up, after the fonts). */
void buildThemeRegistry();

/** Deletes every theme once and empties the registry (early in shutdown). */
void destroyThemeRegistry();
} // namespace Linkora
