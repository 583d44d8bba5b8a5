#pragma once
// Synthesized stand-in sounds: effects and click-track music, written as WAV (16-bit PCM) or MP3.
#include <filesystem>
#include <string>
#include <vector>

namespace bundlegen {

constexpr int kSampleRate = 22050;

struct Pcm {
  std::vector<float> samples;  // mono, kSampleRate, -1..1
};

enum class Effect { Blip, SweepUp, SweepDown, Noise, Chord, Drum, Fanfare, Descend };

struct EffectDef {
  std::string name;  // ".wav" or ".mp3"
  Effect kind;
  float hz;       // base frequency
  float seconds;  // length
};

Pcm synthEffect(const EffectDef& def);

// A song of `seconds` at `bpm`: a loud click on every beat (time n x 60 / bpm from the start of the
// file, n = 0, 1, ...), a softer one on every half beat, and a quiet bass and melody below
// them (never above 0.2 of full scale), so that the clicks stand out as the onsets.
Pcm synthMusic(double bpm, double seconds, float rootHz, unsigned seed);

// Writes by the file's extension: ".wav" PCM, ".mp3" MP3 (with the encoder's delay tag, so that
// decoders trim it and the beats stay where they were synthesized).
bool writeSound(const std::filesystem::path& path, const Pcm& pcm);

}  // namespace bundlegen
