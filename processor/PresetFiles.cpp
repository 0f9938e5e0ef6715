#include "processor/VornTembraProcessor.h"

#include "model/PatternText.h"
#include "model/UserXml.h"
#include "processor/StateXml.h"

namespace
{
    const juce::Identifier presetNameId { "presetName" }, holdsId { "holds" }, idId { "id" }, valueId { "value" };

    // A saved board is a few hundred kilobytes at most; anything far larger is no file of ours.
    constexpr juce::int64 maxPresetFileBytes = 4 * 1024 * 1024;
}

juce::File VornTembraProcessor::getUserPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Karvolab")
        .getChildFile ("VORN TEMBRA")
        .getChildFile ("Presets");
}

juce::File VornTembraProcessor::getUserKitFolder()
{
    return getUserPresetFolder().getSiblingFile ("Kits");
}

juce::File VornTembraProcessor::getUserSequenceFolder()
{
    return getUserPresetFolder().getSiblingFile ("Sequences");
}

juce::String VornTembraProcessor::fileExtension (FileKind kind)
{
    switch (kind)
    {
        case FileKind::kit: return ".tembrakit";
        case FileKind::sequence: return ".tembraseq";
        case FileKind::preset: break;
    }
    return ".tembra";
}

bool VornTembraProcessor::readPresetFile (juce::File const& file, Controls& values, Held& heldOut)
{
    // Only a plain file within the size cap, and only text in the plain form the instrument's
    // writer makes, as for a host state: no document type, entity, comment or CDATA reaches the
    // recursive parser, and no markup hidden in quotes or text sends it deeper than allowed.
    const auto xml = vorn::parseUserXml (file, maxPresetFileBytes, vorn::tembra::kMaxStateDepth);
    if (xml == nullptr)
        return false;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid() || tree.getType() != parameters.state.getType())
        return false;

    // The file's pattern, cords and names are read as the host state reads them, into a copy:
    // the live Held comes back as it was.
    const Held live = held;
    readHeldTree (tree);
    const Held fromFile = held;
    held = live;

    Controls read {};
    for (int i = 0; i < numParams; ++i)
        read[(size_t) i] = vorn::tembra::getParamSpec (i).defaultValue;

    for (const auto& child : tree)
    {
        if (! child.hasProperty (idId) || ! child.hasProperty (valueId))
            continue;

        const int i = vorn::tembra::paramIndexOf (child.getProperty (idId).toString());
        if (i < 0)
            continue;

        // A value that is no finite number takes the parameter's default; range limits are the
        // parameters' own.
        const auto fallback = vorn::tembra::getParamSpec (i).defaultValue;
        read[(size_t) i] = vorn::tembra::text::readFloat (child.getProperty (valueId).toString(), fallback);
    }

    values = read;
    heldOut = fromFile;
    return true;
}

bool VornTembraProcessor::writePresetFile (juce::File const& file, FileKind kind)
{
    auto tree = makeStateTree();
    if (! tree.isValid())
        return false;

    tree.setProperty (presetNameId, file.getFileNameWithoutExtension(), nullptr);
    if (kind == FileKind::kit)
        tree.setProperty (holdsId, "KIT", nullptr);
    else if (kind == FileKind::sequence)
        tree.setProperty (holdsId, "SEQUENCE", nullptr);

    const auto xml = tree.createXml();
    if (xml == nullptr || ! file.getParentDirectory().createDirectory())
        return false;

    // JUCE's default text format: the XML declaration, attributes wrapped at 60 columns, CR LF.
    return xml->writeTo (file);
}
