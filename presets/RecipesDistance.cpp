/*
 * Builds the presets of four banks by handing bank a title, a list of names, a number and a lambda
 * that fills one Build. Inside a lambda a line gets its voice first, then the single controls that
 * must outlast the voice's own, then a step string, and often a pass over the trigs that rewrites
 * notes or conditions. Such a pass sees only steps that already have a trig, so it has to follow
 * the string. Draws come from one generator in sequence, so adding, dropping or moving one changes
 * what comes after it.
 */
#include "presets/Bank.h"
#include "presets/BankRecipes.h"
#include "presets/RecipeTools.h"
#include "presets/VoiceTemplates.h"

// The far banks: LARGA DISTANCIA, ESTÁTICA, TRES DE LA MAÑANA and DISCADO.
namespace vorn::tembra::factory
{
    std::vector<Preset> distanciaBank()
    {
        return bank ("LARGA DISTANCIA",
                     { "ULTRAMAR", "ECO DE SATÉLITE", "LLAMADA AL NORTE", "FIORDO", "ESTACIÓN REPETIDORA",
                       "ONDA CORTA", "DOS HUSOS HORARIOS", "COSTA A COSTA" },
                     5,
                     [] (Build& b, juce::Random& r, int)
                     {
                         constexpr int lengths[] = { 5, 7, 9, 11, 13, 15, 17, 19 };
                         const int root = r.nextInt (8);

                         // Four lines of odd lengths drifting against each other, bells and strings
                         // in turn, spread from left to right.
                         for (int line = 0; line < 4; ++line)
                         {
                             if (line % 2 == 0)
                                 bellVoice (b, line);
                             else
                                 stringVoice (b, line);
                             b.set (line, kTimShape, r.nextFloat());
                             b.set (line, kTimColor, 0.5f + 0.4f * r.nextFloat());
                             b.set (line, kLinePan, (float) line / 3.0f * 1.2f + -0.6f);
                             // Each line draws from the whole table, so two lines may share a
                             // length. The shortest is 5 and hits stop at 3, so a pattern always
                             // keeps some empty steps.
                             const int length = lengths[r.nextInt (8)];
                             const int hits = 1 + r.nextInt (3);
                             // hits and rotation are drawn in statements of their own because C++
                             // leaves the order of evaluating arguments open; two draws inside the
                             // euclid call could swap between compilers.
                             const int rotation = r.nextInt (length);
                             // The note given here is a placeholder; the pass below overwrites it
                             // on each trig.
                             b.steps (line, euclid (hits, length, rotation), root + 48);
                             const int mode = r.nextInt (3);
                             const int base = line == 3 ? root + 36 : root + 48;
                             forEachTrig (b, line,
                                          [&] (Step& s)
                                          { s.note = base + degree (mode, r.nextInt (9)); });
                         }
                         b.line (3).speed = speed::half;
                         for (int line = 4; line < kNumLines; ++line)
                             b.off (line);

                         if (r.nextBool())
                         {
                             vocalPad (b, 4);
                             b.set (4, kLineOn, 1.0f);
                             holdNote (b, 4, root + 36, 64);
                         }

                         b.set (kEchoTime, (float) (5 + r.nextInt (4)));
                         b.set (kEchoFeedback, 0.45f + 0.25f * r.nextFloat());
                         b.set (kSpaceType, (float) (4 * r.nextInt (2)));
                         b.set (kSpaceDecay, 5.0f + 5.0f * r.nextFloat());
                         b.set (kSpaceSize, 0.8f);
                     });
    }

    std::vector<Preset> estaticaBank()
    {
        return bank ("ESTÁTICA",
                     { "INTERFERENCIA", "LLUVIA EN LA LÍNEA", "NIEVE EN LA PANTALLA", "CHISPA",
                       "ARENA EN EL CABLE", "FRITURA", "MURMULLO", "POSTE EN LA TORMENTA" },
                     6,
                     [] (Build& b, juce::Random& r, int i)
                     {
                         noiseVoice (b, 0);
                         b.set (0, kTimColor, 0.3f + 0.6f * r.nextFloat());
                         b.set (0, kBocCutoff, 400.0f + 2000.0f * r.nextFloat());
                         const int hits = 6 + r.nextInt (6);
                         b.steps (0, euclid (hits, 16, 0), 60);
                         // Each trig gets its own chance, from 0.4 up to just under 1, so none is
                         // ruled out and the noise thins unevenly.
                         forEachTrig (b, 0, [&] (Step& s)
                                      { s.probability = 0.4f + 0.6f * r.nextFloat(); });

                         noiseVoice (b, 1);
                         b.set (1, kLinePan, 0.4f);
                         b.set (1, kTimShape, r.nextFloat());
                         b.set (1, kEspSync, (float) (6 + r.nextInt (2)));
                         const int rotation = r.nextInt (12);
                         b.steps (1, euclid (5, 12, rotation), 72);

                         if (i % 2 == 0)
                         {
                             kickVoice (b, 2);
                             b.steps (2, "x.....x...x.....", 31);
                         }
                         else
                         {
                             b.off (2);
                         }

                         toneVoice (b, 3, r.nextFloat());
                         const int toneRotation = r.nextInt (16);
                         b.steps (3, euclid (3, 16, toneRotation), 66);
                         // The range stops at 15, the end of the 16-character string. Each trig
                         // costs one draw, and a step that loses the toss keeps the condition it
                         // had.
                         forEachTrig (b, 3, 0, 15,
                                      [&] (Step& s)
                                      {
                                          if (r.nextBool())
                                              s.condition = condition::pre;
                                      });

                         for (int line = 4; line < kNumLines; ++line)
                             b.off (line);
                     });
    }

    std::vector<Preset> mananaBank()
    {
        return bank (
            "TRES DE LA MAÑANA",
            { "VIDRIO", "CAMPANA DE HIELO", "NIEVE QUIETA", "PIANO SIN PIANO", "CRISTALERÍA", "LÁMPARA",
              "VENTANA EMPAÑADA", "AGUJA DE RELOJ", "SILENCIO DE CASA" },
            7,
            [] (Build& b, juce::Random& r, int)
            {
                const int root = r.nextInt (8);

                bellVoice (b, 0);
                b.set (0, kTimShape, 0.8f + 0.2f * r.nextFloat());
                const int bellHits = 3 + r.nextInt (3);
                const int bellRotation = r.nextInt (24);
                b.steps (0, euclid (bellHits, 24, bellRotation), root + 52);
                const int bellMode = r.nextInt (3);
                forEachTrig (b, 0, [&] (Step& s)
                             { s.note = root + 52 + degree (bellMode, r.nextInt (10)); });
                // A second pass rather than one merged loop: all notes are drawn before the first
                // condition. Merging them would interleave the draws and change both the melody
                // and what follows it. Roughly a third of the trigs get a condition from 1 to 5;
                // the others keep theirs.
                forEachTrig (b, 0,
                             [&] (Step& s)
                             {
                                 if (r.nextFloat() < 0.35f)
                                     s.condition = 1 + r.nextInt (5);
                             });

                stringVoice (b, 1);
                b.set (1, kTimColor, 0.55f + 0.3f * r.nextFloat());
                const int stringRotation = r.nextInt (16);
                b.steps (1, euclid (2, 16, stringRotation), root + 40);
                const int stringMode = r.nextInt (3);
                forEachTrig (b, 1,
                             [&] (Step& s)
                             { s.note = root + 40 + degree (stringMode, r.nextInt (7)); });
                b.line (1).speed = speed::half;

                bellVoice (b, 2);
                b.set (2, kTimShape, 0.6f);
                b.set (2, kLineLevel, 0.4f);
                b.set (2, kLinePan, 0.4f);
                const int highRotation = r.nextInt (19);
                // 19 steps cannot be halved, so the hits lie 10 and then 9 steps apart. The length
                // also shares no factor with the 24 and 16 steps of the two lines above.
                b.steps (2, euclid (2, 19, highRotation), root + 64);
                const int highMode = r.nextInt (3);
                forEachTrig (b, 2, [&] (Step& s)
                             { s.note = root + 64 + degree (highMode, r.nextInt (7)); });

                vocalPad (b, 3);
                b.set (3, kLineLevel, 0.4f);
                holdNote (b, 3, root + 28, 64);

                for (int line = 4; line < kNumLines; ++line)
                    b.off (line);

                b.set (kSpaceDecay, 6.0f + 4.0f * r.nextFloat());
                b.set (kSpaceType, spaceType::hall);
                b.set (kSpaceSize, 0.85f);
                b.set (kEchoTime, echoTime::dottedQuarter);
                b.set (kEchoFeedback, 0.5f);
            });
    }

    std::vector<Preset> discadoBank()
    {
        return bank ("DISCADO",
                     { "DISCADO", "RUEDA DE NÚMEROS", "SIETE PULSOS", "DIAL GIRATORIO", "CERO OPERADORA",
                       "MARCACIÓN RÁPIDA", "TECLEO", "CÓDIGO DE ÁREA", "CUENTA REGRESIVA" },
                     9,
                     [] (Build& b, juce::Random& r, int)
                     {
                         // Shared by kick and bass, which therefore stay on the same pitch within
                         // a preset.
                         const int n = r.nextInt (7);

                         kickVoice (b, 0);
                         b.steps (0, "x...x...x...x...", 29 + n);

                         // Three struck band-pass voices built value by value, each with its own
                         // length, pattern, cutoff locks and occasional retrigs.
                         for (int line = 1; line <= 3; ++line)
                         {
                             b.set (line, kTimModel, r.nextBool() ? timbre::golpe : timbre::banda);
                             b.set (line, kTimShape, r.nextFloat());
                             b.set (line, kTimColor, 0.1f + 0.4f * r.nextFloat());
                             b.set (line, kBocType, filter::bp);
                             b.set (line, kBocCutoff, 900.0f + 2500.0f * r.nextFloat());
                             b.set (line, kBocRes, 0.55f + 0.3f * r.nextFloat());
                             b.set (line, kBocEnv, 0.4f + 0.4f * r.nextFloat());
                             b.set (line, kLlaDecay, 40.0f + 80.0f * r.nextFloat());
                             b.set (line, kColDecay, 60.0f + 120.0f * r.nextFloat());
                             b.set (line, kLineSendA, 0.25f * r.nextFloat());
                             b.set (line, kLinePan, (r.nextFloat() - 0.5f) * 0.8f);
                             b.set (line, kColTone, 0.8f);
                             b.set (line, kLineSendB, 0.1f);
                             b.set (line, kLineLevel, 0.72f);

                             const int length = line == 1 ? 16 : 12 + r.nextInt (8);
                             const int hits = 4 + r.nextInt (5);
                             const int rotation = r.nextInt (length);
                             const int note = 60 + r.nextInt (24);
                             b.steps (line, euclid (hits, length, rotation), note);

                             // With chance 1 each trig is locked, to a value from 500 up to just
                             // under 5000; a draw of 0.5 gives about 1581. The range is wider than
                             // that of the line's own cutoff, 900 to 3400.
                             lockCutoffs (b, r, line, 1.0f, 500.0f, 10.0f);
                             forEachTrig (b, line,
                                          [&] (Step& s)
                                          {
                                              // About 3 trigs in 10 go on to retrig. A rejected
                                              // trig uses one draw, an accepted one four.
                                              if (r.nextFloat() >= 0.3f)
                                                  return;
                                              s.retrigCount = 2 + r.nextInt (6);
                                              s.retrigRate = 2 + r.nextInt (3);
                                              const float f = r.nextFloat();
                                              // Maps 0 to 1 onto -1 to 1: a draw of 0.25 gives
                                              // -0.5.
                                              s.retrigSlope = f + f - 1.0f;
                                          });
                         }

                         hatVoice (b, 4);
                         b.steps (4, "..x...x...x...x.", 96);

                         bassVoice (b, 5);
                         // Rotation 3 moves the hits from 0, 6 and 11 to 3, 9 and 14, clear of the
                         // kick on 0, 4, 8 and 12.
                         b.steps (5, euclid (3, 16, 3), 29 + n);

                         b.off (6);
                         b.off (7);
                     });
    }
}
