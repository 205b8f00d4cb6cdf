/*
 * Prints two lines for one file and a closing line for the run, with sizes in whole KiB. Each
 * report_stream call adds to the run_totals that report_totals prints.
 */
#include "mpeg/stream.hpp"

namespace tunepeek {

void report_stream(sink& out, std::string_view file_name, std::int64_t size,
                   const mpeg_header& header, run_totals& totals) {
    // The bitrate must not be 0, as it divides here; 4,000,000 bytes at 128 kbit/s give 4,000,000
    // / 16,000 = 250 seconds.
    const auto seconds = playing_seconds(size, header.bitrate);
    totals.seconds += seconds;
    totals.bytes += size;
    totals.files += 1;
    line(out, "File   : ", outside{file_name}, " (", size / 1024, "K, ",
         minutes_seconds{seconds}, "s)");
    constexpr int single_channel = 3;
    line(out, "Info   : MPEG ver ", header.version_major, ".", header.version_minor,
         " layer ", header.layer, ", freq ", header.sample_rate, "Hz, KBit/s ", header.bitrate,
         ", ", header.channel_mode == single_channel ? "Mono" : "Stereo");
}

void report_totals(sink& out, const run_totals& totals) {
    line(out, "Total  : ", totals.files, " files ", totals.bytes / 1024, "K ",
         minutes_seconds{totals.seconds}, "s");
}

}  // namespace tunepeek
