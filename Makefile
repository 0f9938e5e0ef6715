# The two commands of the README: `make run` and `make test`. `make bench` runs the benchmarks.
MAKEFLAGS += --no-print-directory
BUILD       ?= build
BENCH_BUILD ?= build-bench
JOBS        ?= $(shell nproc)
CMAKE_FLAGS ?=
TEST_ARGS   ?=
BUILD_ARGS  ?=

# `make test SANITIZE=1`: every test built with AddressSanitizer and UndefinedBehaviorSanitizer in
# its own folder; `make test SANITIZE=thread`: the engine and processor tests with ThreadSanitizer.
SANITIZE ?=
ifeq ($(SANITIZE),1)
BUILD       := build-asan
CMAKE_FLAGS += -DVORN_SANITIZE=address
export ASAN_OPTIONS  ?= detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1
else ifeq ($(SANITIZE),thread)
BUILD       := build-tsan
CMAKE_FLAGS += -DVORN_SANITIZE=thread
BUILD_ARGS  += --target thread_tests
TEST_ARGS   += -L '^(engine|processor)$$'
export TSAN_OPTIONS ?= halt_on_error=1:second_deadlock_stack=1
else ifneq ($(SANITIZE),)
$(error SANITIZE must be 1 (address and undefined behaviour) or thread)
endif

# `make fuzz`: the libFuzzer targets built with clang in their own folder, each run for
# FUZZ_SECONDS (all at once, one core each).
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all setup configure build test run bench fuzz clean

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS) $(BUILD_ARGS)

test: build
	@bash scripts/test.sh $(BUILD) $(TEST_ARGS)

run: build
	@bash scripts/run.sh $(BUILD)

bench: setup
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF -DVORN_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@bash scripts/bench.sh $(BENCH_BUILD)

fuzz: setup
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DVORN_SANITIZE=fuzzer >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	@rm -rf $(BUILD) $(BENCH_BUILD) build-asan build-tsan $(FUZZ_BUILD)
