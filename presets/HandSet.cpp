/*
 * Composes the hand-set presets, most of them by one route: start from defaults, give each used
 * line a voice, write its steps, refine single steps, switch off the remaining lines, then set
 * echo and space. Single values are set after the voice call so that they have the last word.
 * Notes follow steps because they are dealt out to existing trigs. The finished Build is returned
 * as a plain Preset, which loses nothing because Build adds no data of its own.
 */
#include "presets/HandSet.h"

#include "presets/Build.h"
#include "presets/VoiceBuilders.h"
#include "presets/VoiceTemplates.h"

namespace vorn::tembra::factory
{
    namespace
    {
        // Takes the first unused line, so the number must grow when a preset gains a line, or the
        // new line is switched off.
        void offFrom (Build& b, int firstLine)
        {
            for (int line = firstLine; line < kNumLines; ++line)
                b.off (line);
        }

        // Leaves retrigSlope alone; presets that want a slope set it separately.
        void retrig (Step& s, int count, int rate)
        {
            s.retrigCount = count;
            s.retrigRate = rate;
        }

        // Shared by the lessons so that they all carry exactly the same bank name.
        constexpr const char* kLessons = "LECCIONES";
    }

    Preset initPreset()
    {
        // Nothing is changed after construction, so this preset shows the bare defaults, with no
        // line switched off here.
        return Build ("INIT", "INIT");
    }

    Preset madrugadaHead()
    {
        Build b ("MADRUGADA", "MADRUGADA");
        kickVoice (b, 0);
        b.steps (0, "x...x...x...x...", 33);

        toneVoice (b, 1, 0.5f);
        b.steps (1, "..x...x..x....x.", 62);
        // Four notes for the four trigs at steps 2, 6, 9 and 14.
        b.notes (1, { 62, 69, 62, 74 });

        hatVoice (b, 2);
        b.steps (2, "..x...x...x...xo", 96);

        bassVoice (b, 3);
        b.steps (3, "x..x....x..x.x..", 33);
        b.notes (3, { 33, 33, 36, 33, 31 });

        pluckVoice (b, 4);
        // The text is 24 characters long, so this line runs 24 steps beside the 16 of the lines
        // above. Its trigs fall on 6, 14 and 20, the steps locked below.
        b.steps (4, "......x.......x.....x...", 57);
        b.lock (4, 6, kBocCutoff, 900.0f);
        b.lock (4, 14, kBocCutoff, 380.0f);
        b.lock (4, 20, kBocCutoff, 1400.0f);

        vocalPad (b, 5);
        b.steps (5, "x...............................................................", 45);
        // The single trig holds for 64 steps, the longest a line can be.
        b.step (5, 0).length = 64.0f;

        offFrom (b, 6);
        b.set (kEchoTime, echoTime::dottedEighth);
        b.set (kSpaceType, spaceType::cloud);
        b.set (kSpaceDecay, 5.0f);
        return b;
    }

    Preset ocupadaHead()
    {
        Build b ("LÍNEA OCUPADA", "LÍNEA OCUPADA");
        kickVoice (b, 0);
        b.steps (0, "x.....x...x.....", 33);

        toneVoice (b, 1, 0.0f);
        b.steps (1, "..x..x...x..x..x", 60);
        b.notes (1, { 60, 67, 60, 72, 63 });

        toneVoice (b, 2, 0.6f);
        // The text lengths matter here: this line gets 7 steps and the next one 11, beside 16
        // elsewhere. Padding them with dots to 16 would remove the shifting overlap.
        b.steps (2, "x..x.x.", 74);
        b.set (2, kLinePan, -0.4f);

        toneVoice (b, 3, 1.0f);
        b.steps (3, ".x...x.x...", 81);
        b.set (3, kLinePan, 0.4f);
        b.set (3, kColDecay, 90.0f);

        hatVoice (b, 4);
        b.steps (4, "xoxoxoxoxoxoxoxo", 96);
        // These are four of the soft 'o' steps, so the repeats start from velocity 0.5 and not
        // 0.8.
        for (int s : { 3, 7, 11, 15 })
        {
            retrig (b.step (4, s), 3, retrigRate::thirtySecond);
            b.step (4, s).retrigSlope = -0.6f;
        }
        b.step (4, 15).condition = condition::oneOfTwo;

        offFrom (b, 5);
        b.set (kSpaceType, spaceType::room);
        b.set (kSpaceDecay, 1.0f);
        return b;
    }

    Preset tonoDeMarcarHead()
    {
        // The bank name repeats the one in ocupadaHead, and both must be spelled alike to stay in
        // one bank.
        Build b ("TONO DE MARCAR", "LÍNEA OCUPADA");
        kickVoice (b, 0);
        b.steps (0, "x...x...x...x...", 31);

        toneVoice (b, 1, 0.5f);
        b.steps (1, "x.x.x.x.x.x.x.x.", 69);
        constexpr float cutoffs[] = { 600, 1800, 900, 3200, 700, 2400, 1100, 4200 };
        // The trigs sit on even steps, so lock i goes to step 2 * i: i = 3 puts 3200 on step 6,
        // and i = 7 puts 4200 on step 14, which also gets the retrig.
        for (int i = 0; i < 8; ++i)
            b.lock (1, 2 * i, kBocCutoff, cutoffs[i]);
        retrig (b.step (1, 14), 4, retrigRate::thirtySecond);

        hatVoice (b, 2);
        b.steps (2, "..x...x...x...x.", 96);

        bassVoice (b, 3);
        b.steps (3, "...x..x....x..x.", 33);

        offFrom (b, 4);
        return b;
    }

    Preset equivocadoHead()
    {
        Build b ("NÚMERO EQUIVOCADO", "NÚMERO EQUIVOCADO");
        kickVoice (b, 0);
        b.steps (0, "x...x...x...x...", 33);

        pluckVoice (b, 1);
        b.steps (1, "x..x..x...x..x..", 57);
        b.notes (1, { 57, 57, 60, 57, 55 });

        // A silent noise line whose TIMBRE OUT only drives line 1's cutoff.
        noiseVoice (b, 2);
        b.set (2, kLineLevel, 0.0f);

        // Both cords rest at amount 0 and are given an amount only on the steps with a cable lock.
        // The returned indices are kept because cableLock addresses a cord by index.
        const int noiseToCutoff = b.cord (2, kSrcTimbreOut, 1, kDstCutoff, 0.0f);
        const int gateToStrike = b.cord (0, kSrcGate, 1, kDstStrike, 0.0f);
        b.cableLock (1, 3, noiseToCutoff, 0.6f);
        b.cableLock (1, 6, gateToStrike, 1.0f);
        b.cableLock (1, 10, noiseToCutoff, -0.5f);

        bassVoice (b, 3);
        b.steps (3, "x.......x.......", 33);

        hatVoice (b, 4);
        b.steps (4, "..x...x...x...x.", 96);

        offFrom (b, 5);
        return b;
    }

    Preset sinTonoHead()
    {
        Build b ("SIN TONO", "SIN TONO");
        bassVoice (b, 0);
        b.steps (0, "x..x..x.x..x..x.", 31);
        // Six trigs at 0, 3, 6, 8, 11 and 14 take these notes, so the lock on step 6 falls on the
        // 34 and the slide on step 8 falls on the 31 after it.
        b.notes (0, { 31, 31, 34, 31, 29, 31 });
        b.lock (0, 6, kBocCutoff, 420.0f);
        b.step (0, 8).slide = true;
        b.lock (0, 14, kBocCutoff, 650.0f);

        kickVoice (b, 1);
        b.steps (1, "x...x...x...x...", 31);

        hatVoice (b, 2);
        b.steps (2, "..x...x...x...x.", 96);

        offFrom (b, 3);
        return b;
    }

    Preset cuevaHead()
    {
        Build b ("CUEVA", "SIN TONO");
        bassVoice (b, 0);
        b.steps (0, "x.......x...x...", 28);
        // These values replace what bassVoice set, so they have to stay below that call.
        b.set (0, kTimModel, timbre::doblado);
        b.set (0, kTimColor, 0.45f);
        b.set (0, kTimSub, 0.7f);
        b.set (0, kBocCutoff, 300.0f);
        b.set (0, kEspWave, lfoWave::tri);
        b.set (0, kEspSync, lfoSync::oneBar);
        // A cord may start and end on the same line. This one has a standing amount and needs no
        // cable lock.
        b.cord (0, kSrcEsperaLfo, 0, kDstColor, 0.4f);

        kickVoice (b, 1);
        b.steps (1, "x.......x.......", 28);

        toneVoice (b, 2, 0.1f);
        b.steps (2, "....x.......x..x", 55);

        offFrom (b, 3);
        b.set (kSpaceType, spaceType::cloud);
        b.set (kSpaceDecay, 6.0f);
        return b;
    }

    Preset distanciaHead()
    {
        Build b ("LARGA DISTANCIA", "LARGA DISTANCIA");
        bellVoice (b, 0);
        // The four lines have 13, 15, 7 and 11 steps, so their starts seldom coincide. Changing
        // the length of any text changes that pattern.
        b.steps (0, "x....x....x..", 60);
        b.notes (0, { 60, 67, 63 });

        stringVoice (b, 1);
        b.steps (1, "x......x...x...", 48);
        b.notes (1, { 48, 55, 51 });

        toneVoice (b, 2, 0.8f);
        b.steps (2, "x..x..x", 72);

        stringVoice (b, 3);
        b.steps (3, "..x......x.", 43);
        b.set (3, kTimColor, 0.8f);

        offFrom (b, 4);
        b.set (kEchoTime, echoTime::dottedQuarter);
        b.set (kEchoFeedback, 0.6f);
        b.set (kSpaceType, spaceType::hall);
        b.set (kSpaceDecay, 6.5f);
        return b;
    }

    Preset cableSubmarinoHead()
    {
        Build b ("CABLE SUBMARINO", "LARGA DISTANCIA");
        vocalPad (b, 0);
        b.steps (0, "x...............................", 40);
        b.set (0, kTimTune, -12.0f);
        // The note lasts 32 steps, so it fills the line until its only trig comes round again.
        b.step (0, 0).length = 32.0f;

        bellVoice (b, 1);
        b.steps (1, "..x.......x....", 64);
        // Step 10 is the second of this line's two trigs; the one at step 2 has no condition set.
        b.step (1, 10).condition = condition::twoOfTwo;

        toneVoice (b, 2, 0.95f);
        b.steps (2, "x.........", 79);
        b.set (2, kColDecay, 600.0f);
        b.cord (0, kSrcLlamadaEnv, 2, kDstCutoff, 0.5f);

        offFrom (b, 3);
        b.set (kSpaceType, spaceType::shimmer);
        b.set (kSpaceSize, 0.9f);
        b.set (kSpaceDecay, 8.0f);
        return b;
    }

    Preset estaticaHead()
    {
        Build b ("ESTÁTICA", "ESTÁTICA");
        noiseVoice (b, 0);
        b.steps (0, "x.x.x.x.x.x.x.x.", 60);
        // Every second trig is made uncertain, while steps 0, 4, 8 and 12 keep the default
        // probability.
        for (int s : { 2, 6, 10, 14 })
            b.step (0, s).probability = 0.6f;

        kickVoice (b, 1);
        b.steps (1, "x.....x...x.....", 33);

        toneVoice (b, 2, 0.4f);
        b.steps (2, "...x.......x....", 66);
        b.step (2, 11).condition = condition::pre;

        offFrom (b, 3);
        return b;
    }

    Preset mananaHead()
    {
        Build b ("TRES DE LA MAÑANA", "TRES DE LA MAÑANA");
        bellVoice (b, 0);
        b.steps (0, "x......x....x.......x...", 64);
        b.notes (0, { 64, 71, 67, 74 });
        // Step 7 is the second trig, so the condition governs note 71.
        b.step (0, 7).condition = condition::oneOfTwo;

        bellVoice (b, 1);
        // This line has 19 steps against 24 in the line above, so the two bell parts drift apart.
        b.steps (1, "....x.........x....", 52);
        b.notes (1, { 52, 59 });
        b.set (1, kLinePan, 0.35f);
        b.set (1, kTimShape, 0.85f);

        stringVoice (b, 2);
        b.steps (2, "x.......x.......", 40);
        b.notes (2, { 40, 43 });
        b.line (2).speed = speed::half;

        vocalPad (b, 3);
        b.steps (3, "x...............................", 52);
        b.set (3, kTimTune, -12.0f);
        b.step (3, 0).length = 32.0f;

        offFrom (b, 4);
        b.set (kEchoTime, echoTime::dottedQuarter);
        b.set (kEchoFeedback, 0.55f);
        b.set (kSpaceType, spaceType::hall);
        b.set (kSpaceSize, 0.85f);
        b.set (kSpaceDecay, 7.5f);
        return b;
    }

    Preset cruceHead()
    {
        Build b ("CRUCE DE LÍNEAS", "CRUCE DE LÍNEAS");
        toneVoice (b, 0, 0.3f);
        b.steps (0, "x..x..x..x..x...", 48);
        b.lock (0, 6, kBocRes, 0.8f);

        stringVoice (b, 1);
        b.steps (1, "..x....x...x....", 55);
        b.notes (1, { 55, 62, 58 });
        // The audio cord is silent at amount 0 and opens on steps 2 and 11. The trig at step 7 has
        // no cable lock, so it stays at 0.
        const int feed = b.cord (0, kSrcColgarOut, 1, kDstAudioIn, 0.0f);
        b.cableLock (1, 2, feed, 0.8f);
        b.cableLock (1, 11, feed, 0.8f);

        vocalPad (b, 2);
        b.steps (2, "x...............", 43);
        b.step (2, 0).length = 16.0f;
        const int sweep = b.cord (2, kSrcEsperaLfo, 0, kDstCutoff, 0.3f);
        // Unlike the feed cord, this one is active at 0.3 throughout, and step 6 turns it to -0.6.
        // That step also holds a resonance lock; the two kinds of lock live in separate lists and
        // do not compete for slots.
        b.cableLock (0, 6, sweep, -0.6f);

        offFrom (b, 3);
        b.set (kEchoTime, echoTime::quarterTriplet);
        b.set (kEchoFeedback, 0.55f);
        return b;
    }

    Preset operadorHead()
    {
        Build b ("EL OPERADOR", "EL OPERADOR");
        // The fixed seed makes the draws the same each time, so the preset does not differ between
        // runs.
        juce::Random r (5150);
        operador (b, r, 0);
        // Set after the template has run, so these values hold whatever it chose.
        b.set (kCruAmount, 0.5f);
        b.set (kCruEvery, cruceEvery::oneBar);
        b.set (kCruHop, 0.25f);
        b.set (kCruPull, 0.12f);
        b.set (kCruGlide, 0.35f);
        return b;
    }

    Preset lessonLocks()
    {
        Build b ("LECCIÓN 1  LOCKS", kLessons);
        pluckVoice (b, 0);
        b.steps (0, "x.x.x.x.x.x.x.x.", 57);
        constexpr float cutoffs[] = { 300, 500, 800, 1300, 2000, 1300, 800, 500 };
        // The cutoff rises to 2000 at step 8 (i = 4) and falls back to 500 at step 14, making a
        // symmetrical sweep.
        for (int i = 0; i < 8; ++i)
            b.lock (0, 2 * i, kBocCutoff, cutoffs[i]);
        offFrom (b, 1);
        return b;
    }

    Preset lessonCableLock()
    {
        Build b ("LECCIÓN 2  CABLE LOCK", kLessons);
        pluckVoice (b, 0);
        b.steps (0, "x...x...x...x...", 57);
        b.set (0, kEspWave, lfoWave::square);
        b.set (0, kEspRate, 9.0f);
        // With the cord at 0, the trigs on 0 and 8 stay unmodulated and those on 4 and 12 get 0.8,
        // so the two can be compared within one bar.
        const int sweep = b.cord (0, kSrcEsperaLfo, 0, kDstCutoff, 0.0f);
        b.cableLock (0, 4, sweep, 0.8f);
        b.cableLock (0, 12, sweep, 0.8f);
        offFrom (b, 1);
        return b;
    }

    Preset lessonConditions()
    {
        Build b ("LECCIÓN 3  CONDITIONS", kLessons);
        toneVoice (b, 0, 0.5f);
        b.steps (0, "x...x...x...x...", 60);
        // Only step 12 has a different note, 67, which makes its condition easy to pick out by
        // ear. Step 0 has no condition and serves as the reference.
        b.notes (0, { 60, 60, 60, 67 });
        b.step (0, 4).condition = condition::oneOfTwo;
        b.step (0, 8).condition = condition::twoOfThree;
        b.step (0, 12).condition = condition::pre;
        offFrom (b, 1);
        return b;
    }

    Preset lessonRetrig()
    {
        Build b ("LECCIÓN 4  RETRIG", kLessons);
        toneVoice (b, 0, 0.7f);
        b.steps (0, "x.......x.......", 64);
        // Two settings to compare: four repeats with no slope set on step 0, eight faster ones
        // with a slope on step 8.
        retrig (b.step (0, 0), 4, retrigRate::thirtySecond);
        retrig (b.step (0, 8), 8, retrigRate::thirtySecondTriplet);
        b.step (0, 8).retrigSlope = -0.8f;
        offFrom (b, 1);
        return b;
    }

    Preset lessonCords()
    {
        Build b ("LECCIÓN 5  CORDS", kLessons);
        pluckVoice (b, 0);
        b.steps (0, "x...x...x...x...", 57);
        toneVoice (b, 1, 0.5f);
        b.steps (1, "..x...x...x...x.", 64);
        // The cords run both ways between the two lines, and all have a standing amount, so they
        // work on every step without cable locks.
        b.cord (0, kSrcGate, 1, kDstStrike, 0.8f);
        b.cord (1, kSrcLlamadaEnv, 0, kDstCutoff, 0.5f);
        b.cord (0, kSrcEsperaLfo, 1, kDstLinePan, 0.7f);
        offFrom (b, 2);
        return b;
    }

    Preset lessonSlide()
    {
        Build b ("LECCIÓN 6  SLIDE", kLessons);
        bassVoice (b, 0);
        b.steps (0, "x..x..x.x..x..x.", 33);
        // The slides on steps 3, 8 and 14 each rise from a lower note: 33 to 40, 36 to 45 and 33
        // to 43. The trigs on 6 and 11 fall back without one.
        b.notes (0, { 33, 40, 36, 45, 33, 43 });
        b.step (0, 3).slide = true;
        b.step (0, 8).slide = true;
        b.lock (0, 8, kBocCutoff, 900.0f);
        b.step (0, 14).slide = true;
        offFrom (b, 1);
        return b;
    }
}
