# Thin wrapper over CMake; `sh scripts/install-deps.sh` installs what these targets need.
BUILD_DIR ?= build
SANITIZE_DIR ?= $(BUILD_DIR)-sanitize
EXAMPLE ?= examples/release.yaml
PREFIX ?= /usr/local

.PHONY: build run test check check-sanitized install package bench clean

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR)

run: build
	./$(BUILD_DIR)/korvel $(EXAMPLE)

# Every test in the release build, then again under the sanitizers with the fuzz runs.
test: check check-sanitized

check: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j2

# AddressSanitizer (leak checks on) and UndefinedBehaviorSanitizer, built by clang for libFuzzer.
check-sanitized:
	CC=clang-16 CXX=clang++-16 cmake -S . -B $(SANITIZE_DIR) -G Ninja \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_FUZZ=ON
	cmake --build $(SANITIZE_DIR)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j2

# The binary, man page, completion, schema and documents under $(PREFIX).
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# $(BUILD_DIR)/korvel_<version>_amd64.deb, installing under /usr.
package: build
	cd $(BUILD_DIR) && cpack

# Benchmarks build in a tree of their own, so `make test` never compiles them.
bench:
	cmake -S . -B $(BUILD_DIR)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEL_BENCHMARKS=ON
	cmake --build $(BUILD_DIR)-bench
	./$(BUILD_DIR)-bench/bench/korvel_benchmarks

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-bench $(SANITIZE_DIR)
