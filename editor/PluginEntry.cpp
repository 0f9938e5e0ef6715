#include "editor/VornTembraEditor.h"

// The plug-in entry of every format: the processor, with the factory of its editor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    VornTembraProcessor::editorFactory = [] (VornTembraProcessor& processor) -> juce::AudioProcessorEditor*
    { return new VornTembraEditor (processor); };
    return new VornTembraProcessor();
}
