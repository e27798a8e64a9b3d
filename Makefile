# Thin wrapper over CMake. Each target installs the missing packages of the tiers it needs first
# (scripts/install-deps.sh): `make run`, `make install` and `make deb` those of building and running
# only; the test and benchmark targets the test tier too; the Windows targets, and so `make test`,
# all three.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The whole program and its tests cross-built for Windows. The libraries the core links are built
# once from Debian's sources into the build directory (scripts/build-windows-deps.sh); Qt,
# Qt SVG and litehtml once per machine into a cache outside it (scripts/build-windows-qt.sh).
WINDOWS_BUILD_DIR ?= $(BUILD_DIR)/windows
WINDOWS_DEPS_DIR ?= $(BUILD_DIR)/windows-deps
# WERROR=ON makes warnings errors in every configuration (CI does so); left empty, each build
# directory keeps what it was configured with.
WERROR ?=
WERROR_FLAG = $(if $(WERROR),-DTAVRINE_WERROR=$(WERROR))

# $(call timed,STAGE,COMMAND): runs COMMAND and reports how long the stage took, keeping its status.
timed = start=$$(date +%s); $(2); status=$$?; \
	echo "== $(1): $$(($$(date +%s) - start)) s"; exit $$status

.PHONY: deps deps-run deps-test configure configure-tests build run test test-unit test-e2e \
	test-e2e-sanitize sanitize test-sanitize release test-release windows-deps windows-qt \
	windows-build test-windows test-windows-run test-windows-e2e bench fuzz format clean

deps:
	@scripts/install-deps.sh run test windows

deps-run:
	@scripts/install-deps.sh run

deps-test:
	@scripts/install-deps.sh run test

# The programs alone (tests and benchmarks stay as the build directory was configured: off in a new
# one), and the same with the tests.
configure: deps-run
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) $(WERROR_FLAG) >/dev/null

configure-tests: deps-test
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DBUILD_TESTING=ON $(WERROR_FLAG) >/dev/null

build: configure-tests
	@$(call timed,main build,cmake --build $(BUILD_DIR) -j $(JOBS))

# `make run` works on the per-user library, the one an installed copy uses, never on one inside
# the build directory, which `make clean` would delete with its snapshots.
USER_LIBRARY ?= $(or $(filter /%,$(XDG_DATA_HOME)),$(HOME)/.local/share)/Tavrine

# The three programs lie side by side in $(BUILD_DIR).
PROGRAMS = tavrine tavrine-store tavrine-render

run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target $(PROGRAMS)
	@mkdir -p "$(USER_LIBRARY)"
	@$(BUILD_DIR)/tavrine --store "$(USER_LIBRARY)/Tavrine.edb"

# Every configuration is built once, one after the other with all cores; then the unit and GUI
# tests of the three Linux configurations and the Windows tests under Wine run side by side, and
# the end-to-end tests, which must run alone, last, followed by the scenario that walks through
# every command on the sanitizer build and the scenarios that run under Wine. Every suite runs
# even when an earlier one failed.
test: build sanitize release windows-zip windows-installer
	@status=0; \
	$(MAKE) --no-print-directory -j 4 --output-sync=target \
	    test-unit test-sanitize test-release test-windows-run || status=1; \
	$(MAKE) --no-print-directory test-e2e || status=1; \
	$(MAKE) --no-print-directory test-e2e-sanitize || status=1; \
	$(MAKE) --no-print-directory test-windows-e2e || status=1; \
	exit $$status

test-unit:
	@$(call timed,unit and GUI tests,cd $(BUILD_DIR) && ctest -LE e2e --output-on-failure -j $(JOBS))

test-e2e:
	@$(call timed,end-to-end tests,cd $(BUILD_DIR) && ctest -L e2e --output-on-failure)

# The real program with AddressSanitizer and UndefinedBehaviorSanitizer: a report ends it with a
# status other than 0, which fails the scenario. Strict string checks stay off here: the keyboard
# library of the window system copies a counted, unterminated name with strndup.
test-e2e-sanitize:
	@$(call timed,end-to-end scenario under the sanitizers,ctest --preset asan-e2e)

# The sanitizer and Release configurations are the presets of the same names (build-asan/,
# build-release/), without benchmarks: AddressSanitizer and UndefinedBehaviorSanitizer in a Debug
# build, and the optimised program with the litehtml page view (the Windows build's), so that view's
# GUI tests run natively too.
sanitize: deps-test
	@cmake --preset asan $(WERROR_FLAG) >/dev/null
	@$(call timed,sanitizer build,cmake --build --preset asan -j $(JOBS))

test-sanitize:
	@$(call timed,sanitizer unit and GUI tests,ctest --preset asan -j $(JOBS))

release: deps-test
	@cmake --preset release $(WERROR_FLAG) >/dev/null
	@$(call timed,Release build,cmake --build --preset release -j $(JOBS))

test-release:
	@$(call timed,Release unit and GUI tests,ctest --preset release -j $(JOBS))

windows-deps: deps
	@JOBS=$(JOBS) scripts/build-windows-deps.sh $(WINDOWS_DEPS_DIR)

windows-qt: deps
	@$(call timed,Qt for Windows,JOBS=$(JOBS) scripts/build-windows-qt.sh >/dev/null)

windows-build: windows-deps windows-qt
	@cmake -S . -B $(WINDOWS_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	    -DTAVRINE_WINDOWS_DEPS=$(abspath $(WINDOWS_DEPS_DIR)) \
	    -DTAVRINE_WINDOWS_QT=$$(scripts/build-windows-qt.sh) -DQT_HOST_PATH=/usr \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRINE_PCRE2_STATIC=ON -DTAVRINE_BUILD_GUI=ON \
	    -DBUILD_TESTING=ON $(WERROR_FLAG) >/dev/null
	@$(call timed,Windows build,cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS))

# The portable zip and the installer of the Windows build: $(WINDOWS_BUILD_DIR)/
# Tavrine-<version>-win64.zip and Tavrine-<version>-win64-setup.exe (scripts/package-windows.sh).
.PHONY: windows-zip windows-installer
windows-zip: windows-build
	@scripts/package-windows.sh zip $(WINDOWS_BUILD_DIR) $(WINDOWS_BUILD_DIR)

windows-installer: windows-build
	@scripts/package-windows.sh installer $(WINDOWS_BUILD_DIR) $(WINDOWS_BUILD_DIR)

# Under Wine, with fresh prefixes, also from a directory with Chinese characters in its name;
# tavrine-render.exe's pages are compared with those of the Linux build.
test-windows: build windows-zip windows-installer
	@status=0; \
	$(MAKE) --no-print-directory test-windows-run || status=1; \
	$(MAKE) --no-print-directory test-windows-e2e || status=1; \
	exit $$status

test-windows-run:
	@$(call timed,Windows tests under Wine,JOBS=$(JOBS) scripts/run-windows-tests.sh \
	    $(WINDOWS_BUILD_DIR) $(BUILD_DIR)/tavrine-render)

# The end-to-end scenarios that run under Wine, and the packages' tests (tests/e2e/CMakeLists.txt).
test-windows-e2e:
	@$(call timed,end-to-end tests under Wine,cd $(WINDOWS_BUILD_DIR) && ctest -L e2e --output-on-failure)

# The benchmarks are built in $(BUILD_DIR) from then on.
bench: deps-test
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DBUILD_TESTING=ON -DTAVRINE_BUILD_BENCH=ON \
	    $(WERROR_FLAG) >/dev/null
	@$(call timed,main build with the benchmarks,cmake --build $(BUILD_DIR) -j $(JOBS))
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done
	@echo "== bench/bench_startup.py"; python3 bench/bench_startup.py $(BUILD_DIR)

.PHONY: install
PREFIX ?= /usr/local
install: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The same files as a Debian package under /usr: $(BUILD_DIR)/tavrine_<version>_<arch>.deb
# (cmake/Package.cmake), then lintian's verdict on it where lintian is installed (the test tier).
.PHONY: deb
deb: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@cd $(BUILD_DIR) && cpack
	@if command -v lintian >/dev/null; then lintian --fail-on error $(BUILD_DIR)/tavrine_*.deb; fi

fuzz: deps-test
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DTAVRINE_BUILD_FUZZ=ON \
	    -DTAVRINE_BUILD_GUI=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@for f in build-fuzz/fuzz/fuzz_*; do echo "== $$f"; $$f -max_total_time=$${FUZZ_SECONDS:-60} -timeout=5; done

format:
	@find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR) build-asan build-release build-fuzz
