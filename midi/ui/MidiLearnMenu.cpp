/*
 * Builds the MIDI learn popups, shows them asynchronously and turns the chosen item id into an
 * arm, forget or cancel on the processor's midiMap. The build functions and their handlers share
 * one id scheme, so a change to it has to be made in both. The result callbacks join the two: they
 * carry the target or target list from the moment of showing to the moment of the answer. The
 * processor is held by reference and must outlive an open menu.
 */
#include "midi/ui/MidiLearnMenu.h"

#include <optional>

namespace vorn::tembra::ui
{
    namespace
    {
        const char* const moveHint = "  -  then move a knob or fader on your controller";

        // The first link to the target in the map's order: the user's layer before the
        // controller map's.
        std::optional<vorn::MidiMap::Link> firstLinkTo (VornTembraProcessor& processor, int target)
        {
            for (const auto& link : processor.midiMap->getLinks())
                if (link.target == target)
                    return link;
            return std::nullopt;
        }

        // "(CC n, channel c)" whatever the link's kind: a note or an NRPN shows its number there.
        juce::String linkWords (vorn::MidiMap::Link const& link)
        {
            return "  (CC " + juce::String (link.number) + ", channel " + juce::String (link.channel) + ")";
        }

        // 0 counts as an armed target, so only a negative value means that no learn is waiting.
        bool learnArmed (VornTembraProcessor& processor) { return processor.midiMap->learnTarget.load() >= 0; }

        // Calling an empty std::function would throw, so notices go through this check.
        void tell (Say const& say, juce::String const& text)
        {
            if (say)
                say (text);
        }

        // When armLearn refuses, no notice appears, so the status line does not announce a learn
        // that was not armed.
        void arm (VornTembraProcessor& processor, int target, juce::String const& name, Say const& say)
        {
            // The map writes the learn's baselines and hint flags first and the target last.
            if (processor.midiMap->armLearn (target))
                tell (say, "MIDI LEARN  |  " + name + "  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
        }

        void forget (VornTembraProcessor& processor, int target, juce::String const& name, Say const& say)
        {
            processor.midiMap->forget (target);
            tell (say, "MIDI  |  " + name + "  |  FORGOTTEN");
        }

        void cancel (VornTembraProcessor& processor, Say const& say)
        {
            processor.midiMap->cancelLearn();
            tell (say, "MIDI LEARN  |  CANCELLED");
        }

        juce::PopupMenu::Options at (juce::Component& component)
        {
            return juce::PopupMenu::Options().withTargetComponent (&component);
        }
    }

    // The items mirror the state at this moment: FORGET appears only when the target has a link,
    // CANCEL while a learn for whichever target is waiting.
    juce::PopupMenu buildMidiMenu (VornTembraProcessor& processor, int target)
    {
        juce::PopupMenu menu;
        menu.addSectionHeader (processor.describeMidiTarget (target) + "  |  MIDI");
        menu.addItem (midimenu::learn, juce::String ("MIDI LEARN") + moveHint);
        // Only the first link is named, even when the target has several.
        if (const auto link = firstLinkTo (processor, target))
            menu.addItem (midimenu::forget, "FORGET MIDI" + linkWords (*link));
        if (learnArmed (processor))
            menu.addItem (midimenu::cancel, "CANCEL MIDI LEARN");
        return menu;
    }

    void handleMidiMenu (VornTembraProcessor& processor, int target, juce::String const& name, int result, Say const& say)
    {
        if (result == midimenu::learn)
            arm (processor, target, name, say);
        else if (result == midimenu::forget)
            forget (processor, target, name, say);
        else if (result == midimenu::cancel)
            cancel (processor, say);
    }

    juce::PopupMenu buildMidiMenuFor (VornTembraProcessor& processor, std::vector<int> const& targets, juce::String const& title)
    {
        juce::PopupMenu menu;
        menu.addSectionHeader (title + "  |  MIDI");
        for (size_t i = 0; i < targets.size(); ++i)
        {
            const auto name = processor.describeMidiTarget (targets[i]);
            // Two ids per target: the fourth target, i = 3, learns with 106 and forgets with 107.
            // A target without a link leaves its odd id unused, so the ids of later targets do not
            // shift.
            const int id = midimenu::listBase + 2 * (int) i;
            menu.addItem (id, "MIDI LEARN " + name + moveHint);
            if (const auto link = firstLinkTo (processor, targets[i]))
                menu.addItem (id + 1, "FORGET MIDI " + name + linkWords (*link));
        }
        if (learnArmed (processor))
            menu.addItem (midimenu::cancel, "CANCEL MIDI LEARN");
        return menu;
    }

    void handleMidiMenuFor (VornTembraProcessor& processor, std::vector<int> const& targets, int result, Say const& say)
    {
        // cancel is 3, below listBase, so it has to be tested before the range check, which drops
        // it along with the 0 of a dismissed menu.
        if (result == midimenu::cancel)
        {
            cancel (processor, say);
            return;
        }
        if (result < midimenu::listBase)
            return;
        // Undoes the numbering of buildMidiMenuFor: 107 - 100 = 7, 7 / 2 gives target 3, and the
        // odd remainder means forget. targets must be in the order the menu was built from.
        const auto index = (size_t) ((result - midimenu::listBase) / 2);
        if (index >= targets.size())
            return;
        const int target = targets[index];
        const auto name = processor.describeMidiTarget (target);
        if ((result - midimenu::listBase) % 2 == 0)
            arm (processor, target, name, say);
        else
            forget (processor, target, name, say);
    }

    std::function<void (int)> midiMenuResult (VornTembraProcessor& processor, int target, juce::Component& component, Say say)
    {
        // SafePointer turns null when the component is deleted; a plain reference would dangle,
        // since the answer comes later.
        juce::Component::SafePointer<juce::Component> owner (&component);
        // The name is captured now, so the notice repeats the name from the time of showing even
        // if the target's description changes meanwhile.
        return [&processor, target, name = processor.describeMidiTarget (target), say = std::move (say), owner] (int result)
        {
            if (owner != nullptr)
                handleMidiMenu (processor, target, name, result, say);
        };
    }

    std::function<void (int)> midiMenuForResult (VornTembraProcessor& processor, std::vector<int> targets, juce::Component& component, Say say)
    {
        juce::Component::SafePointer<juce::Component> owner (&component);
        return [&processor, targets = std::move (targets), say = std::move (say), owner] (int result)
        {
            if (owner != nullptr)
                handleMidiMenuFor (processor, targets, result, say);
        };
    }

    void showMidiMenu (VornTembraProcessor& processor, int target, juce::Component& component, Say say)
    {
        buildMidiMenu (processor, target).showMenuAsync (at (component), midiMenuResult (processor, target, component, std::move (say)));
    }

    void showMidiMenuFor (VornTembraProcessor& processor, std::vector<int> targets, juce::String const& title, juce::Component& component, Say say)
    {
        // Built before the move below takes targets away; the callback then owns the same list in
        // the same order.
        auto menu = buildMidiMenuFor (processor, targets, title);
        menu.showMenuAsync (at (component), midiMenuForResult (processor, std::move (targets), component, std::move (say)));
    }
}
