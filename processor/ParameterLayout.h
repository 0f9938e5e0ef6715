#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The plug-in's parameters, made from the parameter table. The processor's tree is built from
// makeParameterLayout; the suites that drive real parameters without the instrument use the same
// functions.
namespace vorn::tembra
{
    using ParameterLayout = juce::AudioProcessorValueTreeState::ParameterLayout;

    // Row index of the parameter table as the plug-in's parameter: a bool for a switch, a choice
    // for a choice, an int for an integer, else a float bent towards its centre that shows its
    // value with the row's unit. Its id is the row's id, version 1.
    std::unique_ptr<juce::RangedAudioParameter> makeTableParameter (int index);

    // Adds the four pad parameters "padX", "padY", "padZ", "padW" (defaults 0.5, 0.5, 0, 0).
    void addPadParameters (ParameterLayout& layout);

    // The 440 table parameters in table order, then the four pad parameters.
    ParameterLayout makeParameterLayout();
}
