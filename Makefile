# Thin wrapper over CMake; `sh scripts/install-deps.sh` installs what these targets need.
BUILD_DIR ?= build
EXAMPLE ?= examples/release.yaml

.PHONY: build run test bench clean

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR)

run: build
	./$(BUILD_DIR)/korvel $(EXAMPLE)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j2

# Benchmarks build in a tree of their own, so `make test` never compiles them.
bench:
	cmake -S . -B $(BUILD_DIR)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEL_BENCHMARKS=ON
	cmake --build $(BUILD_DIR)-bench
	./$(BUILD_DIR)-bench/bench/korvel_benchmarks

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-bench
