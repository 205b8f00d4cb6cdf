// Writes the sample files into the folder named on the command line:
// short, playable streams of silence in several versions, layers and modes.
//   make_samples samples

#include <cstdio>
#include <string>

#include "mp3_bytes.hpp"

using namespace mp3_bytes;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_samples <folder>\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const stream_format mpeg1_layer2{3, 2, 8, 128, 1, 48000, 0};

    const bool ok =
        write_file(folder + "/joint-stereo-v1.1-tag.mp3",
                   silent_frames(mpeg1_layer3, 2) +
                       id3v1_tag({"Quiet Morning", "The Zeros", "Silence Sampler", "2026",
                                  "made by make_samples", 1, 52})) &&
        write_file(folder + "/mono-v1.0-tag.mp3",
                   silent_frames(mpeg2_layer3_mono, 2) +
                       id3v1_tag({"Nothing At All", "Mute Button", "", "1999",
                                  "a comment of thirty bytes....", 0, 12})) &&
        write_file(folder + "/layer2-no-tag.mp3", silent_frames(mpeg1_layer2, 2)) &&
        write_file(folder + "/8khz-id3v2-and-v1-tags.mp3",
                   id3v2_title_tag("Hush", 256) + silent_frames(v25_layer3_mono, 4) +
                       id3v1_tag({"Hush", "Low Rate", "Silence Sampler", "2026", "", 4, 255}));
    return ok ? 0 : 1;
}
