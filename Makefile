# The front door: `make run` starts Korva, `make test` runs every test.
# Each target installs missing Debian packages first (scripts/install-deps).

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60
GENERATOR  := -G Ninja

.PHONY: all deps configure build run test dist bench asan fuzz format clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(GENERATOR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/app/korva ]; then \
		exec $(BUILD)/app/korva $(ARGS); \
	else \
		echo "Everything is built, but the program korva is not built yet."; \
	fi

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The distribution disk: $(BUILD)/dist/disk (run ksetup from there).
dist: build
	@cmake --build $(BUILD) --target dist
	@echo "The distribution disk is in $(BUILD)/dist/disk"

asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DKORVA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B $(BENCH_BUILD) $(GENERATOR) -DKORVA_BENCH=ON -DKORVA_TESTS=OFF \
		-DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/bench_*; do \
		[ -x "$$b" ] || continue; echo "== $$b"; "$$b" || exit 1; \
	done

# Each fuzz target runs for FUZZ_SECONDS over its seed corpus (<module>/fuzz/corpus/<target>).
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(GENERATOR) -DKORVA_FUZZ=ON \
		-DKORVA_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@while read -r f; do \
		[ -n "$$f" ] || continue; n=$$(basename "$$f"); \
		mkdir -p $(FUZZ_BUILD)/corpus/$$n; \
		seeds=$$(find . -path "*/fuzz/corpus/$$n" -type d -not -path "./build*" | head -n 1); \
		echo "== $$n ($(FUZZ_SECONDS) s)"; \
		"$$f" -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 $(FUZZ_BUILD)/corpus/$$n $$seeds || exit 1; \
	done < $(FUZZ_BUILD)/fuzzers.txt

format:
	@git ls-files '*.cpp' '*.h' | xargs -r clang-format -i

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
