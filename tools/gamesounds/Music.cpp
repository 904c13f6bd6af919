#include "tools/gamesounds/Music.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/gamesounds/Kit.h"
#include "tools/gamesounds/Synth.h"

// Sections: score helpers · the menu tune · the gameplay tune

namespace gamesounds {

// --- score helpers -------------------------------------------------------------------------------

namespace {

constexpr int kBars = 16;
constexpr int kBeatsPerBar = 4;

// Bars (from 0) and beats to frames; every beat is a whole number of frames.
struct Grid {
    int64_t beatFrames;
    int64_t at(int bar, double beat) const {
        return std::llround((bar * kBeatsPerBar + beat) * double(beatFrames));
    }
    double seconds(double beats) const { return beats * double(beatFrames) / kSampleRate; }
};

int pitchClass(char letter) {
    static constexpr int kClasses[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (letter < 'A' || letter > 'G') throw std::invalid_argument(std::string("no note ") + letter);
    return kClasses[letter - 'A'];
}

// A chord: its root's pitch class and its third.
struct Chord {
    int root;
    bool minor;
    std::vector<int> triad() const { return {root, (root + (minor ? 3 : 4)) % 12, (root + 7) % 12}; }
};

// "Am F C G" -> chords, one a bar.
std::vector<Chord> chords(std::string_view text) {
    std::vector<Chord> out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        Chord c{pitchClass(text[i++]), false};
        if (i < text.size() && text[i] == '#') c.root = (c.root + 1) % 12, ++i;
        if (i < text.size() && text[i] == 'm') c.minor = true, ++i;
        out.push_back(c);
    }
    return out;
}

// The note of pitch class `pc` in [low, low + 12).
int noteFrom(int pc, int low) {
    return low + ((pc - low) % 12 + 12) % 12;
}

// Bass roots sit from E2 up to D#3.
int bassRoot(const Chord& c) {
    return noteFrom(c.root, 40);
}

struct Note {
    int midi;
    double start;  // beats from the phrase's start
    double beats;
};

// "E5q A5e G#4e B4h D5h." -> notes one after another (s, e, q, h, w; a dot adds half).
std::vector<Note> melody(std::string_view text) {
    std::vector<Note> out;
    double position = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '|') {
            ++i;
            continue;
        }
        int pc = pitchClass(text[i++]);
        if (i < text.size() && text[i] == '#') ++pc, ++i;
        if (i < text.size() && text[i] == 'b') --pc, ++i;
        const int octave = text.at(i++) - '0';
        double beats = 0;
        switch (text.at(i++)) {
            case 's':
                beats = 0.25;
                break;
            case 'e':
                beats = 0.5;
                break;
            case 'q':
                beats = 1;
                break;
            case 'h':
                beats = 2;
                break;
            case 'w':
                beats = 4;
                break;
            default:
                throw std::invalid_argument("a note needs a length: " + std::string(text));
        }
        if (i < text.size() && text[i] == '.') beats *= 1.5, ++i;
        out.push_back({12 * (octave + 1) + pc, position, beats});
        position += beats;
    }
    return out;
}

// The note `steps` scale degrees below `midi` (a note outside the scale
// counts from the scale note under it: G#4 a third down in A minor is E4).
int scaleStepsDown(int midi, const std::vector<int>& scale, int steps) {
    auto inScale = [&](int m) {
        return std::find(scale.begin(), scale.end(), ((m % 12) + 12) % 12) != scale.end();
    };
    int m = midi;
    while (!inScale(m)) --m;
    for (int s = 0; s < steps;)
        if (inScale(--m)) ++s;
    return m;
}

// The gain that ducks a track `db` under each trigger of a side-chain.
Samples duckingCurve(const Track& sideChain, double db) {
    Samples gain(static_cast<size_t>(sideChain.frames()));
    const double depth = 1 - dbToGain(-db);
    for (int64_t i = 0; i < sideChain.frames(); ++i)
        gain[size_t(i)] = 1 - depth * std::min(1.0, sideChain.at(i, 0));
    return gain;
}

// The shape each kick leaves in the side-chain: down in 5 ms, back with tau 120 ms.
Samples duckShape() {
    Samples out(static_cast<size_t>(framesOf(1.0)));
    for (size_t i = 0; i < out.size(); ++i) out[i] = decayEnvelope(double(i) / kSampleRate, 0.12, 0.005);
    return out;
}

Tone toneOf(Wave wave, double note, double pulseWidth = 0.5) {
    Tone tone;
    tone.wave = wave;
    tone.note = note;
    tone.pulseWidth = pulseWidth;
    return tone;
}

// Two saws detuned apart and panned apart: pads and stabs.
void addDetunedPair(Track& track, int64_t at, Tone tone, double cents, double gain, double spread) {
    for (int side : {-1, 1}) {
        tone.cents = side * cents;
        track.add(at, renderTone(tone), gain, side * spread);
    }
}

}  // namespace

// --- the menu tune -------------------------------------------------------------------------------

Track renderMenuTune(int passes) {
    const Grid grid{22050};  // 120 beats a minute
    const uint32_t seed = seedOf("car racing background music.mp3");
    const std::vector<Chord> progression = chords("Am F C G Am F C E Am F C G Am F C E");
    Track mix(kMenuTuneFrames, 2, Track::Edge::Wrap, passes);
    Track pad(kMenuTuneFrames, 2, Track::Edge::Wrap, passes);
    Track sideChain(kMenuTuneFrames, 1, Track::Edge::Wrap, passes);

    // Drums.
    const Samples kickVoice = kick(), duck = duckShape();
    for (int bar = 0; bar < kBars; ++bar) {
        std::vector<double> kicks = {0, 2};
        if (bar % 2 == 1) kicks.push_back(2.5);
        for (double beat : kicks) {
            mix.add(grid.at(bar, beat), kickVoice, 0.9);
            sideChain.add(grid.at(bar, beat), duck);
        }
        for (double beat : {1.0, 3.0}) mix.add(grid.at(bar, beat), snare({seed, grid.at(bar, beat)}), 0.45);
        for (int eighth = 0; eighth < 8; ++eighth) {
            const int64_t at = grid.at(bar, eighth * 0.5);
            const bool open = eighth == 7 && (bar == 7 || bar == 15);
            mix.add(at, hat({seed, at}, open), open ? 0.2 : 0.16, 0.3);
        }
    }
    mix.add(0, crash({seed, 0}), 0.3);  // its tail wraps round to the end

    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = progression[size_t(bar)];
        // Bass: eighths alternating root and octave.
        for (int eighth = 0; eighth < 8; ++eighth) {
            Tone bass = toneOf(Wave::Saw, double(bassRoot(chord) + (eighth % 2) * 12));
            bass.gate = grid.seconds(0.5) * 0.85;
            bass.envelope = {0.003, 0.15, 0.6, 0.04};
            bass.cutoff = 500;
            bass.q = 0.8;
            mix.add(grid.at(bar, eighth * 0.5), renderTone(bass), 0.42);
        }
        // Pad: the triad from G3 up, held for the bar.
        for (int pc : chord.triad()) {
            Tone tone = toneOf(Wave::Saw, double(noteFrom(pc, 55)));
            tone.gate = grid.seconds(kBeatsPerBar);
            tone.envelope = {0.04, 0.6, 0.8, 0.2};
            tone.cutoff = 1600;
            addDetunedPair(pad, grid.at(bar, 0), tone, 8, 0.1, 0.5);
        }
    }
    pad.applyGain(duckingCurve(sideChain, 4));
    mix.addTrack(pad);

    // Lead, twice; the second time with a sine counter-line a third below.
    const std::vector<Note> phrase = melody(
        "E5q A5e G5e E5q C5q | D5q C5e A4e C5h | E5q G5e E5e D5q C5q | D5h. B4q |"
        "E5q A5e B5e C6q B5q | A5q G5e F5e E5h | G5q E5e C5e D5q E5q | D5q B4e G#4e B4h");
    const std::vector<int> aMinor = {9, 11, 0, 2, 4, 5, 7};
    for (int half = 0; half < 2; ++half) {
        for (const Note& note : phrase) {
            const int64_t at = grid.at(half * 8, note.start);
            Tone lead = toneOf(Wave::Pulse, double(note.midi), 0.25);
            lead.gate = grid.seconds(note.beats) * 0.9;
            lead.envelope = {0.005, 0.2, 0.7, 0.06};
            lead.cutoff = 5000;
            lead.vibratoHz = 5;
            lead.vibratoCents = 15;
            lead.vibratoDelay = 0.15;
            mix.add(at, renderTone(lead), 0.26, -0.2);
            if (half == 1) {
                Tone counter = toneOf(Wave::Sine, double(scaleStepsDown(note.midi, aMinor, 2)));
                counter.gate = lead.gate;
                counter.envelope = {0.01, 0.3, 0.6, 0.08};
                mix.add(at, renderTone(counter), 0.2, 0.15);
            }
        }
    }
    mix.normalise(-3);
    return mix;
}

// --- the gameplay tune ---------------------------------------------------------------------------

Track renderGameTune(int passes) {
    const Grid grid{18900};  // 140 beats a minute
    const double sixteenth = 0.25;
    const uint32_t seed = seedOf("bgmusic.mp3");
    const std::vector<Chord> progression = chords("Em C D B Em C D B Em G C D Em G C B");
    Track mix(kGameTuneFrames, 2, Track::Edge::Wrap, passes);
    Track arpeggio(kGameTuneFrames, 1, Track::Edge::Wrap, passes);

    // Drums: four on the floor, snare on 2 and 4, sixteenth hats.
    const Samples kickVoice = kick();
    for (int bar = 0; bar < kBars; ++bar) {
        const bool fill = bar == kBars - 1;  // toms on the last beat lead back to bar 1
        for (int beat = 0; beat < 4; ++beat) mix.add(grid.at(bar, beat), kickVoice, 0.85);
        for (double beat : {1.0, 3.0}) {
            if (fill && beat == 3.0) continue;
            mix.add(grid.at(bar, beat), snare({seed, grid.at(bar, beat)}), 0.42);
        }
        const bool openAtEnd = bar == 3 || bar == 7 || bar == 11;
        for (int s = 0; s < 16; ++s) {
            if ((fill && s >= 12) || (openAtEnd && s == 15)) continue;
            const int64_t at = grid.at(bar, s * sixteenth);
            const bool open = openAtEnd && s == 14;
            const bool accent = s % 4 == 2;  // the off-beat eighths
            mix.add(at, hat({seed, at}, open), open ? 0.18 : accent ? 0.16 : 0.09, 0.3);
        }
        if (fill) {
            const double toms[] = {160, 120, 120, 90};
            for (int s = 0; s < 4; ++s)
                mix.add(grid.at(bar, 3 + s * sixteenth), tom(toms[s]), 0.55, 0.2 - 0.15 * s);
        }
    }
    for (int bar : {0, 8}) mix.add(grid.at(bar, 0), crash({seed, grid.at(bar, 0)}), 0.28);

    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = progression[size_t(bar)];
        // Bass: sixteenths on the root, every fourth an octave up, lightly driven.
        for (int s = 0; s < 16; ++s) {
            Tone bass = toneOf(Wave::Saw, double(bassRoot(chord) + (s % 4 == 3 ? 12 : 0)));
            bass.gate = grid.seconds(sixteenth) * 0.75;
            bass.envelope = {0.002, 0.08, 0.5, 0.03};
            bass.cutoff = 600;
            bass.q = 0.8;
            bass.drive = 1.5;
            mix.add(grid.at(bar, s * sixteenth), renderTone(bass), 0.4);
        }
        // Arpeggio: the chord tones up two octaves from E4 and one step back.
        std::vector<int> tones;
        const std::vector<int> triad = chord.triad();
        for (int m = 64; tones.size() < 7; ++m)
            if (std::find(triad.begin(), triad.end(), m % 12) != triad.end()) tones.push_back(m);
        static constexpr int kOrder[] = {0, 1, 2, 3, 4, 5, 6, 5};
        for (int s = 0; s < 16; ++s) {
            Tone arp = toneOf(Wave::Pulse, double(tones[size_t(kOrder[s % 8])]), 0.125);
            arp.gate = grid.seconds(sixteenth) * 0.6;
            arp.envelope = {0.002, 0.06, 0.3, 0.04};
            arp.cutoff = 3500;
            arpeggio.add(grid.at(bar, s * sixteenth), renderTone(arp));
        }
        // Stabs in the second half: root, fifth and octave on 1, the "and" of 2, and 4.
        if (bar >= 8) {
            const int root = noteFrom(chord.root, 52);
            for (double beat : {0.0, 1.5, 3.0})
                for (int interval : {0, 7, 12}) {
                    Tone stab = toneOf(Wave::Saw, double(root + interval));
                    stab.gate = 0.2;
                    stab.envelope = {0.003, 0.12, 0.4, 0.08};
                    stab.cutoff = 2500;
                    stab.drive = 2;
                    addDetunedPair(mix, grid.at(bar, beat), stab, 7, 0.07, 0.4);
                }
        }
    }
    // The arpeggio on the left, its echo three sixteenths later on the right.
    mix.addTrack(arpeggio, 0.16, -0.35);
    mix.addTrack(feedbackDelay(arpeggio, grid.at(0, 3 * sixteenth), 0.35, 0), 0.16, 0.35);

    // Lead in the second half (the first half rests, so the loop does not tire).
    const std::string_view bar9 = "E5e G5e B5q A5e G5e F#5q |", bar10 = "G5e B5e D6q C6e B5e A5q |",
                           bar11 = "E5e G5e C6q B5e A5e G5q |";
    const std::string phrase = std::string(bar9) + std::string(bar10) + std::string(bar11) +
                               "F#5e A5e D6q E6h |" + std::string(bar9) + std::string(bar10) +
                               std::string(bar11) + "D#6q B5q F#5h";
    for (const Note& note : melody(phrase)) {
        Tone lead = toneOf(Wave::Pulse, double(note.midi), 0.5);
        lead.gate = grid.seconds(note.beats) * 0.9;
        lead.envelope = {0.005, 0.2, 0.75, 0.06};
        lead.cutoff = 4500;
        lead.vibratoHz = 5.5;
        lead.vibratoCents = 15;
        lead.vibratoDelay = 0.15;
        mix.add(grid.at(8, note.start), renderTone(lead), 0.22, -0.2);
    }
    mix.normalise(-3);
    return mix;
}

}  // namespace gamesounds
