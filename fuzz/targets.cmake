# The fuzz targets, <name>_fuzz.cpp each: one per parser and one for the
# whole per-file sequence. fuzz/run and the replay tests take this list.
set(fuzz_targets header tag words list_file)
