#pragma once

#include "editor/VornTembraEditor.h"
#include "model/MusicTables.h"

#include <functional>
#include <vector>

namespace vorn::tembra::viewwiring
{
    // A line speed's name, empty outside 0..6.
    inline juce::String speedName (int speed)
    {
        return speed >= 0 && speed < 7 ? juce::String (vorn::tembra::kSpeedNames[speed]) : juce::String();
    }

    // The lengths a LENGTH menu offers: 1..16, then every fourth up to 64.
    inline std::vector<int> menuLengths()
    {
        std::vector<int> lengths;
        for (int i = 1; i <= 16; ++i)
            lengths.push_back (i);
        for (int i = 20; i <= 64; i += 4)
            lengths.push_back (i);
        return lengths;
    }

    // Opens a menu of a middle view at a point of that view: anchored on the view (so it closes
    // when the view goes), with a 1 x 1 target area at that point on the screen. The handler runs
    // later with the chosen id only while the editor still exists, and the view repaints after it.
    inline void showOverView (VornTembraEditor& editor, juce::Component& view, juce::PopupMenu menu, juce::Point<int> point,
                              std::function<void (VornTembraEditor&, int)> handler)
    {
        const auto screen = view.localPointToGlobal (point);
        juce::Component::SafePointer<VornTembraEditor> safe (&editor);
        juce::Component::SafePointer<juce::Component> shown (&view);
        menu.showMenuAsync (juce::PopupMenu::Options()
                                .withTargetComponent (&view)
                                .withTargetScreenArea ({ screen.x, screen.y, 1, 1 }),
                            [safe, shown, handler = std::move (handler)] (int id)
                            {
                                if (safe == nullptr)
                                    return;
                                handler (*safe, id);
                                if (shown != nullptr)
                                    shown->repaint();
                            });
    }
}
