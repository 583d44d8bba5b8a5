/*
 * Synthesizes mono floating-point sound at kSampleRate and writes it as WAV or MP3. synthEffect
 * builds a short effect sample by sample from its kind, pitch and length. synthMusic adds kicks,
 * ticks, a bass line and a melody on a fixed beat grid into a silent buffer. writeSound picks the
 * encoder from the file extension. Noise and melody come from a seeded LCG, so the same
 * definitions give the same samples on every run.
 */
#include "tools/bundlegen/sound.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/foundation/files.h"

namespace bundlegen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A small deterministic noise source (the generator must give the same bytes on every run).
struct Lcg {
  uint32_t s;
  float next() {
    s = s * 1664525u + 1013904223u;
    // s >> 8 keeps 24 bits, and dividing by 2^23 gives [0, 2), which the subtraction shifts to
    // [-1, 1).
    return float(s >> 8) / float(1u << 23) - 1.0f;
  }
};

Pcm silence(double seconds) {
  Pcm p;
  p.samples.assign(size_t(seconds * kSampleRate), 0.0f);
  return p;
}

// Adds a decaying sine burst at `t`, starting at full amplitude (a sharp onset).
void addTick(Pcm& p, double t, float hz, float amp, double decay) {
  // The burst lasts five decay constants, by which time it has fallen to about 0.7% of amp. Any
  // part past the buffer's end is cut off.
  size_t start = size_t(std::llround(t * kSampleRate));
  size_t len = size_t(decay * 5 * kSampleRate);
  for (size_t i = 0; i < len && start + i < p.samples.size(); ++i) {
    double x = double(i) / kSampleRate;
    p.samples[start + i] += float(amp * std::exp(-x / decay) * std::cos(2 * kPi * hz * x));
  }
}

// A kick: a sine falling from 150 to 50 Hz.
void addKick(Pcm& p, double t, float amp) {
  size_t start = size_t(std::llround(t * kSampleRate));
  size_t len = size_t(0.12 * kSampleRate);
  // The phase is summed sample by sample, so the falling frequency stays continuous with no jumps.
  double phase = 0;
  for (size_t i = 0; i < len && start + i < p.samples.size(); ++i) {
    double x = double(i) / kSampleRate;
    double hz = 50 + 100 * std::exp(-x / 0.03);
    phase += 2 * kPi * hz / kSampleRate;
    p.samples[start + i] += float(amp * std::exp(-x / 0.05) * std::cos(phase));
  }
}

// A tone with 10-ms fades, so that it adds no onset of its own.
void addTone(Pcm& p, double t, double seconds, double hz, float amp, bool triangle) {
  size_t start = size_t(t * kSampleRate), len = size_t(seconds * kSampleRate);
  double fade = 0.01 * kSampleRate;
  for (size_t i = 0; i < len && start + i < p.samples.size(); ++i) {
    // The envelope ramps up over the first 10 ms, holds at 1, and ramps down over the last 10 ms.
    double env = std::min({1.0, double(i) / fade, double(len - i) / fade});
    double ph = std::fmod(hz * double(i) / kSampleRate, 1.0);
    // The triangle wave runs from 1 at phase 0 down to -1 at phase 0.5, then back up.
    double v = triangle ? 4 * std::fabs(ph - 0.5) - 1 : std::sin(2 * kPi * ph);
    p.samples[start + i] += float(amp * env * v);
  }
}

// Moves n equal-tempered semitones up: 12 doubles the pitch, and 7 multiplies it by about 1.498.
double semitone(double hz, int n) { return hz * std::pow(2.0, n / 12.0); }

// Builds a 44-byte little-endian header for 16-bit mono PCM. The RIFF size counts the 36 header
// bytes after that field plus the data.
bool writeWav(const std::filesystem::path& path, const Pcm& pcm) {
  std::string out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
  };
  uint32_t dataBytes = uint32_t(pcm.samples.size() * 2);
  out += "RIFF";
  u32(36 + dataBytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kSampleRate);
  u32(kSampleRate * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(dataBytes);
  // Samples are clamped to [-1, 1] and scaled by 32767, so 1.0 becomes 32767 and -1.0 becomes
  // -32767.
  for (float f : pcm.samples) u16(uint16_t(int16_t(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767))));
  return foundation::files::writeAtomically(path, out);
}

// MP3 decoders put the encoder's delay and their own synthesis delay (529 samples) before the
// sound. Decoders differ in whether they trim them (from a tag that not every decoder reads),
// so no tag is written and the samples are advanced by that delay instead: every decoder then
// gives the beats exactly where they were synthesized.
bool writeMp3(const std::filesystem::path& path, const Pcm& pcm) {
  lame_global_flags* gf = lame_init();
  if (!gf) return false;
  lame_set_in_samplerate(gf, kSampleRate);
  lame_set_out_samplerate(gf, kSampleRate);
  lame_set_num_channels(gf, 1);
  lame_set_mode(gf, MONO);
  lame_set_brate(gf, 48);
  lame_set_quality(gf, 7);
  lame_set_bWriteVbrTag(gf, 0);
  lame_set_write_id3tag_automatic(gf, 0);
  bool ok = lame_init_params(gf) >= 0;
  std::string out;
  if (ok) {
    // The shift is capped at the sample count, so a sound shorter than the delay is encoded as
    // empty input.
    size_t shift = std::min(pcm.samples.size(), size_t(lame_get_encoder_delay(gf) + 529));
    std::vector<float> in(pcm.samples.size() - shift);
    std::transform(pcm.samples.begin() + long(shift), pcm.samples.end(), in.begin(),
                   [](float f) { return std::clamp(f, -1.0f, 1.0f); });
    // The same buffer is reused for the flush, so it is sized well above the sample count.
    std::vector<unsigned char> buf(in.size() * 5 / 4 + 7200 + 16384);
    int n = lame_encode_buffer_ieee_float(gf, in.data(), in.data(), int(in.size()), buf.data(), int(buf.size()));
    ok = n >= 0;
    if (ok) out.append(reinterpret_cast<char*>(buf.data()), size_t(n));
    // The flush emits the frames still held by the encoder, and it runs only if encoding
    // succeeded.
    n = ok ? lame_encode_flush(gf, buf.data(), int(buf.size())) : -1;
    ok = n >= 0;
    if (ok) out.append(reinterpret_cast<char*>(buf.data()), size_t(n));
  }
  lame_close(gf);
  return ok && foundation::files::writeAtomically(path, out);
}

}  // namespace

Pcm synthEffect(const EffectDef& d) {
  Pcm p = silence(d.seconds);
  // Noise is seeded from hz * 1000, so effects with the same pitch share the same noise.
  Lcg noise{uint32_t(d.hz * 1000)};
  size_t n = p.samples.size();
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kSampleRate, u = double(i) / double(n);
    // Each effect gets a 3 ms attack, then falls linearly to 0 at its end.
    double env = std::min(1.0, t / 0.003) * (1 - u);
    double v = 0;
    switch (d.kind) {
      case Effect::Blip: v = std::sin(2 * kPi * d.hz * t) * env * env; break;
      case Effect::SweepUp: v = std::sin(2 * kPi * d.hz * t * (1 + 1.5 * u)) * env; break;
      case Effect::SweepDown: v = std::sin(2 * kPi * d.hz * t * (1.5 - 0.75 * u)) * env; break;
      case Effect::Noise: v = noise.next() * env * env; break;
      case Effect::Chord:
        v = (std::sin(2 * kPi * d.hz * t) + std::sin(2 * kPi * d.hz * 1.26 * t) + std::sin(2 * kPi * d.hz * 1.5 * t)) /
            3 * env;
        break;
      case Effect::Drum: {
        // The drum starts at three times d.hz, settles within a few tens of milliseconds, and
        // decays with a time constant of a quarter of its length.
        double hz = d.hz * (1 + 2 * std::exp(-t / 0.01));
        v = (0.8 * std::sin(2 * kPi * hz * t) + 0.2 * noise.next()) * std::exp(-t / (d.seconds / 4));
        break;
      }
      case Effect::Fanfare:
      case Effect::Descend: {
        // Fanfare and Descend play four equal parts: Fanfare rises 0, 4, 7 and 12 semitones, and
        // Descend steps through 7, 5, 3 and 0. Each part rises over its first 2% and fades to 40%
        // by its end.
        int step = int(u * 4);
        static const int up[4] = {0, 4, 7, 12}, down[4] = {7, 5, 3, 0};
        double hz = semitone(d.hz, d.kind == Effect::Fanfare ? up[step] : down[step]);
        double local = std::fmod(u * 4, 1.0);
        v = std::sin(2 * kPi * hz * t) * std::min(1.0, local * 50) * (1 - 0.6 * local) * (1 - 0.3 * u);
        break;
      }
    }
    // Scaling by 0.8 keeps a full-scale value below the clamp applied when the sound is written.
    p.samples[i] = float(0.8 * v);
  }
  return p;
}

Pcm synthMusic(double bpm, double seconds, float rootHz, unsigned seed) {
  Pcm p = silence(seconds);
  double beat = 60.0 / bpm;
  static const int progression[4] = {0, 5, 3, 7};
  static const int scale[8] = {0, 2, 4, 7, 9, 12, 9, 7};
  Lcg rnd{seed * 7919u + 17u};
  int beats = int(seconds / beat);
  for (int n = 0; n * beat < seconds; ++n) {
    double t = n * beat;
    int bar = n / 4;
    // On every fourth beat, a triangle bass note an octave below the root lasts the whole bar and
    // follows the progression 0, 5, 3, 7 from bar to bar.
    if (n % 4 == 0) addTone(p, t, 4 * beat, semitone(rootHz / 2, progression[bar % 4]), 0.09f, true);
    // The kick and tick start exactly on each beat, where the chart notes land. The first beat of
    // each bar ticks at 2000 Hz, the others at 1500 Hz.
    addKick(p, t, 0.45f);
    addTick(p, t, n % 4 == 0 ? 2000.0f : 1500.0f, 0.4f, 0.015);
    // The off-beat 3000 Hz tick, which matches half-beat notes, is skipped when it would start at
    // or after the end.
    if (n + 1 < beats || (n + 0.5) * beat < seconds) addTick(p, t + beat / 2, 3000.0f, 0.45f, 0.01);
    for (int half = 0; half < 2; ++half) {
      // rnd.next() * 4 + 4 lies in [0, 8), which picks any of the eight scale entries; the bar's
      // progression step is added to it.
      int note = scale[unsigned(rnd.next() * 4 + 4) % 8] + progression[bar % 4];
      addTone(p, t + half * beat / 2, beat / 2 * 0.9, semitone(rootHz, note), 0.07f, false);
    }
  }
  return p;
}

// Any extension other than ".mp3" is written as WAV.
bool writeSound(const std::filesystem::path& path, const Pcm& pcm) {
  return path.extension() == ".mp3" ? writeMp3(path, pcm) : writeWav(path, pcm);
}

}  // namespace bundlegen
