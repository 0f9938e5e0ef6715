#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The fuzz targets: each feeds one input to one reader of outside data and checks what the reader
// promises (every value in range, the written form read back unchanged). A broken promise aborts
// the process with a message, so libFuzzer keeps the input and the corpus replay fails.
namespace vorn::fuzz
{
    using Target = int (*) (const std::uint8_t* data, std::size_t size);

    int patternText (const std::uint8_t* data, std::size_t size);
    int midiMapFile (const std::uint8_t* data, std::size_t size);
    int padTemplateFile (const std::uint8_t* data, std::size_t size);
    int stateBlob (const std::uint8_t* data, std::size_t size);
    int presetFile (const std::uint8_t* data, std::size_t size);
    int controllerMap (const std::uint8_t* data, std::size_t size);

    struct NamedTarget
    {
        std::string_view name; // the folder of its corpus and of its crashes
        Target run;
    };

    inline constexpr std::array kTargets {
        NamedTarget { "pattern_text", &patternText },
        NamedTarget { "midi_map_file", &midiMapFile },
        NamedTarget { "pad_template_file", &padTemplateFile },
        NamedTarget { "state_blob", &stateBlob },
        NamedTarget { "preset_file", &presetFile },
        NamedTarget { "controller_map", &controllerMap },
    };

    // Aborts with the message when the promise does not hold.
    void expect (bool holds, const char* promise);
}
