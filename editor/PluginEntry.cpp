#include "editor/VornTembraEditor.h"

namespace
{
    // The one place the plug-in makes its editor.
    juce::AudioProcessorEditor* makeEditor (VornTembraProcessor& processor)
    {
        return new VornTembraEditor (processor);
    }
}

// The plug-in's entry, called by JUCE's wrappers (and the standalone application) for every
// instance they make.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    VornTembraProcessor::editorFactory.store (&makeEditor);
    return new VornTembraProcessor();
}
