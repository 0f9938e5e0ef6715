/*
 * Builds the pad's template menu from the factory list and the user's own list, then applies,
 * deletes or saves according to the number of the item chosen. templateMenu gives each list its
 * own range of item numbers and templateChosen reverses the same arithmetic, so the two must
 * change together. The menu and the name dialog answer later through callbacks, which check that
 * the panel still exists before using it. Deleting and saving both read the user's list afresh,
 * edit a copy and write it back whole. The random draw bypasses templates and assigns parameters
 * straight to the slots.
 */
#include "pad/ui/PadPanel.h"

#include "pad/PadProperties.h"

#include <algorithm>

// The TEMPLATES menu, the "SAVE THE PAD" dialog and the RANDOM key.
namespace vorn::pad
{
    namespace
    {
        constexpr int kMinSteps = 17; // a target RANDOM may draw moves in at least this many steps
        const char* const kCouldNotWrite = "PAD  |  COULD NOT WRITE THE TEMPLATE FILE";

        // Drops every entry with this name, not just the first. The name must not refer to a
        // string inside the list, because remove_if moves entries while it is still comparing.
        void removeNamed (std::vector<Template>& list, juce::String const& name)
        {
            list.erase (std::remove_if (list.begin(), list.end(), [&name] (Template const& t)
                                        { return t.name == name; }),
                        list.end());
        }
    }

    juce::PopupMenu Panel::templateMenu (std::vector<Template> const& yours) const
    {
        const auto current = padEngine.templateName();
        const auto& factory = padEngine.setup.factoryTemplates;

        juce::PopupMenu menu;
        menu.addSectionHeader ("PAD TEMPLATES");
        // Item numbers start at 1 because a PopupMenu reports 0 when it is dismissed, so factory
        // entry 0 is item 1.
        for (int i = 0; i < (int) factory.size(); ++i)
        {
            const auto& t = factory[(size_t) i];
            menu.addItem (i + 1, t.name + (t.corners ? "   (CORNERS)" : ""), true, t.name == current);
        }

        if (! yours.empty())
        {
            menu.addSectionHeader ("YOURS");
            juce::PopupMenu deleting;
            for (int i = 0; i < (int) yours.size(); ++i)
            {
                // Both items carry the same index i above different bases, so either number leads
                // back to the same entry of yours.
                menu.addItem (kYoursBase + i, yours[(size_t) i].name, true, yours[(size_t) i].name == current);
                deleting.addItem (kDeleteBase + i, yours[(size_t) i].name);
            }
            // The submenu is handed over by value, so it has to be filled before this call.
            menu.addSubMenu ("DELETE ONE OF YOURS", deleting);
        }
        menu.addSeparator();
        menu.addItem (kSaveItem, "SAVE THIS PAD AS A TEMPLATE...");
        return menu;
    }

    // Must get the same list the menu was built from, since the result is only a position in it.
    // The tests run from the lowest range upward, and each relies on the earlier ones having
    // failed.
    void Panel::templateChosen (int result, std::vector<Template> const& yours)
    {
        if (result < 1)
            return;

        const auto& factory = padEngine.setup.factoryTemplates;
        // The named step is begun before the template changes anything. The notice reads the name
        // back from the engine after the change.
        const auto apply = [this] (Template const& t)
        {
            beginNamedStep ("WXYZ  TEMPLATE  " + t.name);
            padEngine.applyTemplate (t, true);
            notice ("PAD  |  " + padEngine.templateName());
        };

        if (result < kYoursBase)
        {
            // A number past the end of the factory list but below kYoursBase matches no entry and
            // applies nothing.
            if (result - 1 < (int) factory.size())
                apply (factory[(size_t) result - 1]);
        }
        else if (result < kDeleteBase)
        {
            if (result - kYoursBase < (int) yours.size())
                apply (yours[(size_t) (result - kYoursBase)]);
        }
        else if (result < kSaveItem)
        {
            if (result - kDeleteBase < (int) yours.size())
            {
                // Only the name comes from the menu's list. The removal runs on a newly read list,
                // so templates added while the menu was open are kept.
                const auto name = yours[(size_t) (result - kDeleteBase)].name;
                auto list = padEngine.userTemplates();
                removeNamed (list, name);
                notice (padEngine.writeUserTemplates (list) ? juce::String ("PAD  |  TEMPLATE DELETED")
                                                            : juce::String (kCouldNotWrite) + "  |  NOTHING DELETED");
            }
        }
        else
        {
            // The dialog returns at once, before a name exists, so the refresh is left to
            // saveTemplate.
            askTemplateName();
            return;
        }
        refresh();
    }

    void Panel::showTemplates()
    {
        auto yours = padEngine.userTemplates();
        juce::Component::SafePointer<Panel> safe (this);
        // The lambda holds its own copy of yours, so the numbers still match the entries shown
        // even if the stored list changes meanwhile.
        templateMenu (yours).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&templatesKey), [safe, yours] (int r)
                                            {
                                                if (safe != nullptr)
                                                    safe->templateChosen (r, yours); });
    }

    //==============================================================================================
    juce::String Panel::typedTemplateName (juce::String const& typed)
    {
        // Upper-casing makes "my pad" and " MY PAD " the same name, so saving either one replaces
        // the other.
        return cleanTemplateName (typed.trim().toUpperCase());
    }

    void Panel::askTemplateName()
    {
        auto* window = new juce::AlertWindow ("SAVE THE PAD", "A name for this pad template", juce::MessageBoxIconType::NoIcon, this);
        window->addTextEditor ("name", "MY PAD");
        window->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        window->setAlwaysOnTop (true);

        // An earlier dialog is closed with result 0, which its callback treats as a cancel, so
        // nothing is saved from it.
        if (nameDialog != nullptr)
            nameDialog->exitModalState (0);
        nameDialog = window;
        juce::Component::SafePointer<Panel> safe (this);
        juce::Component::SafePointer<juce::AlertWindow> dialog (window);
        // The last argument makes the window delete itself once dismissed. That happens after the
        // callback has run, so the text can still be read there.
        window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, dialog] (int result)
                                                                            {
                                                                                if (safe == nullptr || dialog == nullptr || result != 1)
                                                                                    return;
                                                                                safe->saveTemplate (dialog->getTextEditorContents ("name")); }),
                                 true);
    }

    void Panel::saveTemplate (juce::String const& typed)
    {
        const auto name = typedTemplateName (typed);
        if (name.isEmpty())
            return;

        auto& e = padEngine;
        auto list = e.userTemplates();
        // Saving under a name already in use replaces that template, and the new one goes to the
        // end of the list.
        removeNamed (list, name);
        Template t;
        t.name = name;
        t.corners = e.isCorners();
        auto pad = e.parameters.state.getOrCreateChildWithName (props::pad(), nullptr);
        for (int i = 0; i < kNumSlots; ++i)
        {
            // Axis and corner targets are both stored whichever mode the pad is in. A property
            // that was never set is stored as an empty string.
            t.t[(size_t) i] = pad.getProperty (props::axisTarget (i)).toString();
            t.c[(size_t) i] = pad.getProperty (props::cornerTarget (i)).toString();
            t.d[(size_t) i] = e.cornerDown (i);
        }
        list.push_back (t);

        // A file that cannot be written keeps what it had, and the pad keeps its old name.
        if (! e.writeUserTemplates (list))
        {
            notice (juce::String (kCouldNotWrite) + "  |  " + name + " NOT SAVED");
            refresh();
            return;
        }
        // The step is begun only after the write has succeeded, so a failed save changes no pad
        // property.
        beginNamedStep ("WXYZ  SAVED AS  " + name);
        e.set (props::templateName(), name);
        notice ("PAD  |  SAVED AS " + name);
        refresh();
    }

    //==============================================================================================
    void Panel::randomTargets()
    {
        auto& e = padEngine;
        juce::String text;
        if (e.setup.allowRandom)
        {
            std::vector<int> candidates;
            const auto& targets = e.setup.targets;
            for (int p = 0; p < (int) targets.size(); ++p)
                if (targets[(size_t) p] != nullptr && targets[(size_t) p]->getNumSteps() >= kMinSteps)
                    candidates.push_back (p);

            // Each slot needs a different target, so with fewer candidates than slots nothing is
            // changed and no notice appears.
            if (candidates.size() >= (size_t) kNumSlots)
            {
                // Shuffles from the back: with n = 5, entry 4 swaps with one of entries 0 to 4,
                // then n = 4 settles entry 3. The first kNumSlots entries are then a draw without
                // repeats.
                for (int n = (int) candidates.size(); n >= 2; --n)
                    std::swap (candidates[(size_t) n - 1], candidates[(size_t) randomSource.nextInt (n)]);

                // Touching ends before the first target is reassigned.
                e.endTouch();
                const bool corners = e.isCorners();
                juce::StringArray names;
                for (int i = 0; i < kNumSlots; ++i)
                {
                    auto* p = targets[(size_t) candidates[(size_t) i]];
                    // Only the targets of the current mode are replaced; those of the other mode
                    // stay as they were.
                    e.set (corners ? props::cornerTarget (i) : props::axisTarget (i), p->getParameterID());
                    if (corners)
                        e.set (props::cornerDown (i), randomSource.nextBool());
                    names.add (targetName (candidates[(size_t) i]));
                }
                // The assignments no longer come from a template, so the name is cleared.
                e.set (props::templateName(), juce::String());
                text = names.joinIntoString (" / ");
            }
        }
        if (text.isNotEmpty())
            notice ("PAD  |  RANDOM  |  " + text);
        refresh();
    }
}
