#pragma once

namespace vorn::tembra
{
    // Opens the standalone application's own audio and MIDI device dialog. False when there is
    // no standalone window holding the devices (inside a host, or before that window exists).
    bool openStandaloneDeviceSettings();
}
