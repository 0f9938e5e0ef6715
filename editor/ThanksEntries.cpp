/*
 * Keeps the credits as one flat table, built once and handed out by const reference. Nothing ties
 * a name to its section except position: a row of kind 0 opens a section, and the rows of kind 1
 * after it belong there until the next row of kind 0. The featured row of kind 4 comes before the
 * first section and the closing row of kind 3 ends the list.
 */
#include "editor/Thanks.h"

// What the instrument is built with and tested on, with the licences it comes under.

namespace vorn::thanks
{
    // The static vector is built on the first call, and later calls return the same one. Its rows
    // point at string literals, which live as long as the program, so no row owns or frees its
    // text.
    std::vector<Entry> const& entries()
    {
        // Fields follow the order of Entry: kind, text, note. Text and note have the same type, so
        // swapping them still compiles. A row without a note carries an empty string, not a null
        // pointer. Texts aren't unique: "LV2" stands under both LIBRARIES and PLUG-IN FORMATS, so
        // a search by text alone can hit the wrong row.
        static const std::vector<Entry> kEntries {
            { 4, "JUCE", "The framework under the window, the audio, the plug-in formats and the standalone: 7.0.5, GPLv3, its core modules ISC." },

            { 0, "LIBRARIES", "" },
            { 1, "JUCE 7.0.5", "GPLv3; juce_core, juce_events, juce_audio_basics and juce_audio_devices under ISC" },
            { 1, "VST3 SDK", "Steinberg's SDK for VST3 plug-ins, GPLv3" },
            { 1, "LV2", "The LV2 plug-in specification and its headers, ISC" },
            { 1, "FreeType", "Font rendering, FreeType License" },
            { 1, "zlib", "Compression, zlib License" },
            { 1, "libpng", "PNG images, libpng License" },
            { 1, "libjpeg-turbo", "JPEG images, IJG License and BSD 3-Clause" },
            { 1, "FLAC", "libFLAC, BSD 3-Clause" },
            { 1, "Ogg", "libogg, BSD 3-Clause" },
            { 1, "Vorbis", "libvorbis, BSD 3-Clause" },
            { 1, "ALSA", "alsa-lib, the Linux sound devices, LGPL 2.1" },
            { 1, "JACK", "The JACK audio connection kit, LGPL 2.1" },
            { 1, "X11", "The X Window System's libraries, MIT/X11 License" },

            { 0, "TYPEFACE", "" },
            { 1, "Saira Condensed SemiBold", "The window's face, SIL Open Font License 1.1" },
            { 1, "DejaVu Sans Condensed Bold", "The face when Saira cannot be fetched, Bitstream Vera License" },

            { 0, "PLUG-IN FORMATS", "" },
            { 1, "VST3", "Steinberg's plug-in format" },
            { 1, "LV2", "The open plug-in standard, ISC" },
            { 1, "Standalone", "JUCE's standalone plug-in application" },

            { 0, "STANDARDS", "" },
            { 1, "MIDI 1.0", "Notes, controllers, NRPN and program change" },
            { 1, "RIFF WAVE", "The recordings: 24-bit stereo WAV" },
            { 1, "XML 1.0", "Presets, kits, sequences, the MIDI map and the host state" },
            { 1, "JSON", "Controller maps, RFC 8259" },
            { 1, "UTF-8", "Every text file, RFC 3629" },
            { 1, "XDG Base Directories", "Where the settings and the Music folder live" },

            { 0, "BUILD AND TEST TOOLS", "" },
            { 1, "Debian", "The system it is built on" },
            { 1, "GCC", "GPLv3 with the GCC Runtime Library Exception" },
            { 1, "Clang", "The fuzzing build, Apache 2.0 with LLVM Exception" },
            { 1, "CMake", "BSD 3-Clause" },
            { 1, "ccache", "GPLv3" },
            { 1, "clang-format", "Apache 2.0 with LLVM Exception" },
            { 1, "GoogleTest", "BSD 3-Clause" },
            { 1, "Google Benchmark", "Apache 2.0" },
            { 1, "libFuzzer", "Apache 2.0 with LLVM Exception" },
            { 1, "Python", "Python Software Foundation License" },
            { 1, "Xvfb", "The virtual screen of the window tests, MIT/X11 License" },
            { 1, "xdotool", "BSD 3-Clause" },
            { 1, "ImageMagick", "ImageMagick License" },
            { 1, "jalv", "The LV2 host of the plug-in tests, ISC" },
            { 1, "Lilv", "ISC" },
            { 1, "npm", "Fetches the typeface, Artistic License 2.0" },

            { 3, "And everyone who writes free software and shares it", "Every library, face and tool above is free to use." },
        };
        // A reference to the static itself, so a caller may keep it; const stops one caller from
        // changing the rows they all share.
        return kEntries;
    }
}
