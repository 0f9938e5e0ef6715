/*
 * Composes kick, hat, tone and bass patterns for four banks, each recipe writing one preset into a
 * Build. In three of them a root or offset drawn first is added to several lines so that they
 * share a tuning, while modes are drawn line by line and may differ. Coin tosses and the preset
 * index decide which patterns, cords and locks take part, and lines left without a voice are
 * switched off. A branch that draws from r shifts the numbers later steps receive, so its position
 * matters even when its own effect is small.
 */
#include "presets/Bank.h"
#include "presets/BankRecipes.h"
#include "presets/RecipeTools.h"
#include "presets/VoiceTemplates.h"

// The night banks: MADRUGADA, LÍNEA OCUPADA, NÚMERO EQUIVOCADO and SIN TONO.
namespace vorn::tembra::factory
{
    std::vector<Preset> madrugadaBank()
    {
        return bank (
            "MADRUGADA",
            { "TEMBRADO", "VIGILIA", "INSOMNIO", "OJOS ABIERTOS", "LUZ DE VELADOR", "CAFÉ FRÍO", "SIN SUEÑO",
              "LA HORA AZUL", "ÚLTIMO CAMIÓN" },
            1,
            [] (Build& b, juce::Random& r, int i)
            {
                const int root = r.nextInt (8);

                kickVoice (b, 0);
                // Every third index adds a hit on the last step, which leads back into the kick on
                // step 0.
                b.steps (0, i % 3 == 2 ? "x...x...x...x..x" : "x...x...x...x...", root + 28);

                toneVoice (b, 1, r.nextFloat());
                const int toneHits = 3 + r.nextInt (4);
                const int toneRotation = r.nextInt (16);
                // The 60 does not survive: the pass below gives each trig root + 52 plus a degree
                // of up to 10 semitones, 69 at the highest.
                b.steps (1, euclid (toneHits, 16, toneRotation), 60);
                const int toneMode = r.nextInt (3);
                forEachTrig (b, 1, [&] (Step& s)
                             { s.note = root + 52 + degree (toneMode, r.nextInt (7)); });

                hatVoice (b, 2);
                // The busier pattern has more trigs, so the loop below also makes more draws and
                // what follows it comes out differently.
                b.steps (2, r.nextBool() ? "..x...x...x...x." : "..x.x.x...x.x.xo", 96);
                forEachTrig (b, 2,
                             [&] (Step& s)
                             {
                                 if (r.nextFloat() < 0.3f)
                                     s.probability = 0.6f;
                             });

                bassVoice (b, 3);
                const int bassHits = 4 + r.nextInt (3);
                const int bassRotation = r.nextInt (4);
                b.steps (3, euclid (bassHits, 16, bassRotation), root + 28);
                const int bassMode = r.nextInt (3);
                // Degrees 0 to 4 keep the bass within a fifth of its base in all three modes, as
                // each has 7 semitones at degree 4.
                forEachTrig (b, 3, [&] (Step& s)
                             { s.note = root + 28 + degree (bassMode, r.nextInt (5)); });
                b.set (3, kBocCutoff, 140.0f + 160.0f * r.nextFloat());

                pluckVoice (b, 4);
                const int length = 12 + 4 * r.nextInt (4);
                const int pluckHits = 2 + r.nextInt (3);
                const int pluckRotation = r.nextInt (5);
                const int pluckNote = root + 52 + r.nextInt (5);
                b.steps (4, euclid (pluckHits, length, pluckRotation), pluckNote);
                // The pluck repeats a single note, so these locks supply its variation: each trig
                // gets a cutoff from 300 up to just under 1800, about 735 for a draw of 0.5.
                lockCutoffs (b, r, 4, 1.0f, 300.0f, 6.0f);

                if (r.nextBool())
                {
                    // Source and destination are the same line: its own LFO moves its resonance.
                    // The rate is drawn only when the cord exists.
                    b.cord (4, kSrcEsperaLfo, 4, kDstResonance, 0.3f);
                    b.set (4, kEspRate, 0.1f + 0.3f * r.nextFloat());
                }

                if (i % 2 == 0)
                {
                    vocalPad (b, 5);
                    holdNote (b, 5, root + 40, 64);
                }
                else
                {
                    b.off (5);
                }
                b.off (6);
                b.off (7);

                b.set (kEchoTime, (float) (3 + r.nextInt (4)));
                b.set (kSpaceType, r.nextBool() ? spaceType::cloud : spaceType::plate);
                b.set (kSpaceDecay, 3.0f + 4.0f * r.nextFloat());
            });
    }

    std::vector<Preset> ocupadaBank()
    {
        return bank ("LÍNEA OCUPADA",
                     { "TECLAS DE BAQUELITA", "AURICULAR COLGADO", "CLAVIJERO", "RELÉ CANSADO",
                       "TIMBRE SORDO", "MARCACIÓN POR PULSOS", "CENTRALITA DE MADERA", "GOLPES EN LA PARED" },
                     2,
                     [] (Build& b, juce::Random& r, int)
                     {
                         kickVoice (b, 0);
                         const int kickHits = 3 + r.nextInt (3);
                         const int kickNote = 30 + r.nextInt (5);
                         // Rotation 0 keeps a hit on step 0 whether 3, 4 or 5 hits are drawn.
                         b.steps (0, euclid (kickHits, 16, 0), kickNote);

                         constexpr int lengths[] = { 7, 11, 13, 16, 12, 9 };
                         for (int line = 1; line <= 3; ++line)
                         {
                             toneVoice (b, line, r.nextFloat());
                             const int length = lengths[r.nextInt (6)];
                             // The count grows with the length: 7 steps allow 2 or 3 hits, 16
                             // allow 2 to 6. nextInt needs a bound above zero, so a length under 3
                             // must not enter the table.
                             const int hits = 2 + r.nextInt (length / 3);
                             const int rotation = r.nextInt (length);
                             const int note = 55 + r.nextInt (30);
                             b.steps (line, euclid (hits, length, rotation), note);
                             b.set (line, kColDecay, 60.0f + 200.0f * r.nextFloat());
                             b.set (line, kLinePan, (float) (line - 2) * 0.4f);
                             if (r.nextBool())
                             {
                                 // Even a line that wins the toss leaves about half its trigs
                                 // unlocked. The others get a cutoff from 800 up to just under
                                 // 4000.
                                 lockCutoffs (b, r, line, 0.5f, 800.0f, 5.0f);
                             }
                         }

                         b.set (4, kTimModel, timbre::banda);
                         b.set (4, kTimColor, 0.15f + 0.2f * r.nextFloat());
                         b.set (4, kTimShape, 0.2f);
                         b.set (4, kBocType, filter::bp);
                         b.set (4, kBocCutoff, 1600.0f + 1500.0f * r.nextFloat());
                         b.set (4, kBocRes, 0.2f);
                         b.set (4, kBocEnv, 0.1f);
                         b.set (4, kColDecay, 130.0f + 150.0f * r.nextFloat());
                         b.set (4, kColTone, 0.9f);
                         b.set (4, kLineSendB, 0.2f + 0.2f * r.nextFloat());
                         b.set (4, kLineLevel, 0.7f);
                         b.steps (4, "....x.......x...", 60);

                         hatVoice (b, 5);
                         b.steps (5, "xoxoxoxoxoxoxoxo", 96);
                         // One draw for each of the sixteen steps, trig or not.
                         for (int s = 0; s < 16; ++s)
                         {
                             // About one step in five passes, and only those draw again, for 2 to
                             // 4 retrigs. The rate and slope are fixed.
                             if (r.nextFloat() >= 0.2f)
                                 continue;
                             Step& step = b.step (5, s);
                             step.retrigCount = 2 + r.nextInt (3);
                             step.retrigRate = retrigRate::thirtySecond;
                             step.retrigSlope = -0.5f;
                         }

                         b.off (6);
                         b.off (7);

                         b.set (kSpaceType, spaceType::room);
                         b.set (kSpaceDecay, 0.8f + r.nextFloat());
                     });
    }

    std::vector<Preset> equivocadoBank()
    {
        return bank ("NÚMERO EQUIVOCADO",
                     { "VOZ AJENA", "LLAMADA CRUZADA", "OTRA PERSONA", "MAL CONECTADO",
                       "EXTENSIÓN EQUIVOCADA", "CABLE SUELTO", "CLAVIJA FLOJA", "OPERADORA DISTRAÍDA" },
                     3,
                     [] (Build& b, juce::Random& r, int)
                     {
                         // Tunes kick, pluck and bass together: the bass matches the kick, and the
                         // pluck's base lies 24 semitones above.
                         const int n = r.nextInt (7);

                         kickVoice (b, 0);
                         b.steps (0, "x...x...x...x...", 29 + n);

                         pluckVoice (b, 1);
                         const int hits = 4 + r.nextInt (4);
                         const int rotation = r.nextInt (16);
                         b.steps (1, euclid (hits, 16, rotation), 53 + n);
                         const int mode = r.nextInt (3);
                         forEachTrig (b, 1,
                                      [&] (Step& s)
                                      { s.note = 53 + n + degree (mode, r.nextInt (5)); });

                         // A silent noise line that only modulates line 1 through its cable locks.
                         noiseVoice (b, 2);
                         b.set (2, kLineLevel, 0.0f);
                         // Two separate tosses give four pairings of source and target, and the
                         // chosen one holds for the whole preset.
                         const int from = r.nextBool() ? kSrcTimbreOut : kSrcEsperaLfo;
                         const int to = r.nextBool() ? kDstCutoff : kDstShape;
                         // The amount is 0, so the cord adds nothing until a step's cable lock
                         // gives it a value. The returned number is kept because the locks must
                         // name the cord.
                         const int noiseCord = b.cord (2, from, 1, to, 0.0f);
                         for (int s = 0; s < 16; ++s)
                         {
                             if (! b.step (1, s).trig)
                                 continue;
                             // Amounts run from -0.36 to just under 0.84 and are positive for
                             // about 7 draws in 10; a draw of 0.8 gives 0.6.
                             if (r.nextFloat() < 0.45f)
                                 b.cableLock (1, s, noiseCord, (r.nextFloat() - 0.3f) * 1.2f);
                         }

                         const int strikeCord = b.cord (0, kSrcGate, 3, kDstStrike, 0.0f);
                         toneVoice (b, 3, r.nextFloat());
                         const int toneRotation = r.nextInt (16);
                         b.steps (3, euclid (2, 16, toneRotation), 67);
                         for (int s : { 0, 4, 8, 12 })
                         {
                             if (! r.nextBool())
                                 continue;
                             Step& step = b.step (3, s);
                             step.lockTrig = ! step.trig;
                             b.cableLock (3, s, strikeCord, 1.0f);
                         }

                         bassVoice (b, 4);
                         // Hits fall on 2, 8 and 13; only the one on 8 coincides with the kick.
                         b.steps (4, euclid (3, 16, 2), 29 + n);

                         hatVoice (b, 5);
                         b.steps (5, "..x...x...x...x.", 96);

                         b.off (6);
                         b.off (7);
                     });
    }

    std::vector<Preset> sinTonoBank()
    {
        return bank ("SIN TONO",
                     { "POZO", "SÓTANO", "TÚNEL DE CABLE", "ZUMBIDO DE RED", "PISO DE PIEDRA", "AGUA NEGRA",
                       "RAÍZ", "GRAVE DE MINA" },
                     4,
                     [] (Build& b, juce::Random& r, int i)
                     {
                         constexpr float models[] = { timbre::par, timbre::doblado, timbre::vocal };
                         const int root = r.nextInt (8);

                         bassVoice (b, 0);
                         // Set after bassVoice so that the index, not the template, decides the
                         // model; the three take turns.
                         b.set (0, kTimModel, models[i % 3]);
                         b.set (0, kTimColor, 0.2f + 0.5f * r.nextFloat());
                         b.set (0, kBocCutoff, 120.0f + 250.0f * r.nextFloat());
                         b.set (0, kBocRes, 0.2f + 0.4f * r.nextFloat());
                         b.set (0, kTimSub, 0.4f + 0.4f * r.nextFloat());

                         const int hits = 5 + r.nextInt (4);
                         const int rotation = r.nextInt (3);
                         b.steps (0, euclid (hits, 16, rotation), root + 26);
                         const int mode = r.nextInt (3);
                         forEachTrig (b, 0,
                                      [&] (Step& s)
                                      { s.note = root + 26 + degree (mode, r.nextInt (5)); });

                         // Has to stay after the note pass, since swapping them would hand the
                         // same draws to different uses. About 4 trigs in 10 get a cutoff from 150
                         // up to just under 900.
                         lockCutoffs (b, r, 0, 0.4f, 150.0f, 6.0f);
                         forEachTrig (b, 0, 0, 15,
                                      [&] (Step& s)
                                      {
                                          if (r.nextFloat() < 0.2f)
                                              s.slide = true;
                                      });

                         if (r.nextBool())
                         {
                             b.cord (0, kSrcEsperaLfo, 0, kDstColor, 0.35f);
                             b.set (0, kEspSync, (float) (3 + r.nextInt (2)));
                         }

                         kickVoice (b, 1);
                         // The kick shares the bass line's base note. The sparser pattern drops
                         // the hit on 4.
                         b.steps (1, r.nextBool() ? "x...x...x...x..." : "x.......x...x...", root + 26);

                         hatVoice (b, 2);
                         b.steps (2, "..x...x...x...x.", 96);

                         if (r.nextBool())
                         {
                             toneVoice (b, 3, 0.2f);
                             // Rotation 6 puts the hits on 6 and 14, where the hat also plays.
                             b.steps (3, euclid (2, 16, 6), root + 57);
                         }
                         else
                         {
                             b.off (3);
                         }
                         for (int line = 4; line < kNumLines; ++line)
                             b.off (line);

                         b.set (kSpaceType, r.nextBool() ? spaceType::cloud : spaceType::room);
                         b.set (kSpaceDecay, 2.0f + 4.0f * r.nextFloat());
                     });
    }
}
