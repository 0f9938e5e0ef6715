#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// Pad templates: whole pad setups under a name, naming their targets by parameter id so they
// survive changes of the target list.
namespace vorn::pad
{
    inline constexpr int kNumSlots = 4;

    // Longest template name kept, in characters.
    inline constexpr int kMaxTemplateNameLength = 64;

    struct Template
    {
        juce::String name;
        bool corners = false;                  // CORNERS mode, else AXES mode
        std::array<juce::String, kNumSlots> t; // axis targets of X, Y, Z, W; empty = none
        std::array<juce::String, kNumSlots> c; // corner targets of W, X, Y, Z; empty = none
        std::array<bool, kNumSlots> d {};      // the corner pulls its target down

        bool operator== (const Template& other) const
        {
            return name == other.name && corners == other.corners && t == other.t && c == other.c && d == other.d;
        }
        bool operator!= (const Template& other) const { return ! operator== (other); }
    };

    // One corner of a CORNERS template: a table index and whether it pulls down.
    struct CornerSlot
    {
        int index = 0;
        bool down = false;
    };

    // An AXES template playing the table parameters a, b, c, d on X, Y, Z, W.
    Template axesTemplate (const juce::String& name, int a, int b, int c, int d);

    // A CORNERS template with the corners W, X, Y, Z on four table parameters.
    Template cornersTemplate (const juce::String& name, CornerSlot w, CornerSlot x, CornerSlot y, CornerSlot z);

    // The nine factory templates, in menu order; the first is the setup of a fresh pad.
    const std::vector<Template>& padTemplates();

    // A template name as the system keeps it: white space trimmed at both ends, at most
    // kMaxTemplateNameLength characters.
    juce::String cleanTemplateName (const juce::String& name);
}
