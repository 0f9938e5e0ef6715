/*
 * Checks that an open editor draws in the embedded face and makes its look the desktop's default,
 * and that closing gives this up again. With two editors open, the desktop must end up with the
 * look of the one that stays, whichever closes first.
 */
#include "EditorRig.h"

#include "editor/style/LookAndFeel.h"
#include "resources/EmbeddedFace.h"

namespace
{
    using vorn::test::EditorRig;

    juce::LookAndFeel& desktopLook() { return juce::Desktop::getInstance().getDefaultLookAndFeel(); }

    // A font without a typeface name is resolved through the desktop's default look, so this name
    // shows which look is in charge there.
    juce::String sansSerifFace() { return juce::Font (15.0f).getTypefacePtr()->getName(); }

    TEST (EditorLook, the_editor_draws_in_the_embedded_face_and_lends_its_look_to_the_desktop)
    {
        EditorRig rig;
        auto* look = dynamic_cast<vorn::tembra::LookAndFeel*> (&rig.editor->getLookAndFeel());
        ASSERT_NE (look, nullptr);
        EXPECT_EQ (look->getTypefaceForFont (vorn::tembra::LookAndFeel::font (14.0f))->getName(),
                   juce::String (vorn::resources::kFaceFamily));
        // Only the real face has this name; a build with the fallback face skips the check.
        if (! vorn::resources::kFaceIsFallback)
        {
            EXPECT_TRUE (look->getTypefaceForFont (juce::Font (14.0f))->getName().startsWith ("Saira Condensed"));
        }
        EXPECT_EQ (&desktopLook(), look);
        EXPECT_EQ (sansSerifFace(), juce::String (vorn::resources::kFaceFamily));

        rig.close();
        EXPECT_EQ (dynamic_cast<vorn::tembra::LookAndFeel*> (&desktopLook()), nullptr);
    }

    // Two instances in one host, each with its editor open.
    TEST (EditorLook, closing_one_of_two_editors_leaves_the_other_its_menus_and_tooltips)
    {
        for (bool closeTheLaterFirst : { true, false })
        {
            // The second opens later, so the two rounds close the newer and then the older editor
            // first.
            EditorRig first, second;
            auto& firstLook = first.editor->getLookAndFeel();
            auto& secondLook = second.editor->getLookAndFeel();
            // Refers to the look of the editor still open; it must not be used after the second
            // close below.
            auto& staying = closeTheLaterFirst ? firstLook : secondLook;
            (closeTheLaterFirst ? second : first).close();

            EXPECT_EQ (&desktopLook(), &staying) << closeTheLaterFirst;
            EXPECT_EQ (sansSerifFace(), juce::String (vorn::resources::kFaceFamily));
            EXPECT_EQ (desktopLook().findColour (juce::PopupMenu::backgroundColourId),
                       staying.findColour (juce::PopupMenu::backgroundColourId));

            (closeTheLaterFirst ? first : second).close();
            EXPECT_EQ (dynamic_cast<vorn::tembra::LookAndFeel*> (&desktopLook()), nullptr);
        }
    }
}
