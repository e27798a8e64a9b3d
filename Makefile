# Thin wrapper over CMake. `make run` and `make test` install missing packages first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The core, tavrine-render and the core's tests cross-built for Windows, and the libraries they
# link, built once from Debian's sources and kept (see scripts/build-windows-deps.sh).
WINDOWS_BUILD_DIR ?= $(BUILD_DIR)/windows
WINDOWS_DEPS_DIR ?= $(BUILD_DIR)/windows-deps
WERROR ?=

.PHONY: deps configure build run test bench fuzz format clean windows-deps windows-build \
	test-windows

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/src/ui/tavrine

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-windows

windows-deps: deps
	@JOBS=$(JOBS) scripts/build-windows-deps.sh $(WINDOWS_DEPS_DIR)

windows-build: windows-deps
	@cmake -S . -B $(WINDOWS_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	    -DTAVRINE_WINDOWS_DEPS=$(abspath $(WINDOWS_DEPS_DIR)) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DTAVRINE_PCRE2_STATIC=ON -DTAVRINE_BUILD_GUI=OFF -DTAVRINE_BUILD_BENCH=OFF \
	    $(if $(WERROR),-DTAVRINE_WERROR=$(WERROR)) >/dev/null
	@cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS)

# Under Wine, with fresh prefixes, also from a directory with Chinese characters in its name;
# tavrine-render.exe's pages are compared with those of the Linux build.
test-windows: build windows-build
	@JOBS=$(JOBS) scripts/run-windows-tests.sh $(WINDOWS_BUILD_DIR) $(BUILD_DIR)/tavrine-render

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done
	@echo "== bench/bench_startup.py"; python3 bench/bench_startup.py $(BUILD_DIR)

.PHONY: install
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DTAVRINE_BUILD_FUZZ=ON \
	    -DTAVRINE_BUILD_GUI=OFF -DTAVRINE_BUILD_TESTS=OFF -DTAVRINE_BUILD_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@for f in build-fuzz/fuzz/fuzz_*; do echo "== $$f"; $$f -max_total_time=$${FUZZ_SECONDS:-60} -timeout=5; done

format:
	@find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR) build-fuzz
