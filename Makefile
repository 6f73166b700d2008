# The two set-up commands of the project. Both install what a fresh Debian 12
# machine lacks, configure and build; `test` then runs the whole test suite,
# `run` the system's main job.

BUILD ?= build
JOBS ?= $(shell nproc)
# Half of the suite's time is spent waiting on timers, sockets and other
# processes, so twice as many tests as build jobs run at once.
TEST_JOBS ?= $(shell expr $(JOBS) \* 2)
PACKAGES = cmake ninja-build g++ ccache pkg-config libgtest-dev libgmock-dev \
           iproute2 util-linux procps libcrypt-dev libbenchmark-dev tshark \
           qt6-base-dev libtinyxml2-dev xvfb openbox xdotool x11-utils x11-apps imagemagick

.PHONY: test run bench install peer node deps configure build clean fuzz test-asan build-tsan

test: build peer
	ctest --test-dir $(BUILD) --output-on-failure -j $(TEST_JOBS) -LE '^(fuzz|soak|bench)$$'

# Every fuzz target under libFuzzer (clang) for FUZZ_SECONDS each, in a build
# of their own; findings land beside each target in build-fuzz.
FUZZ_SECONDS ?= 600
fuzz:
	$(MAKE) deps PACKAGES="$(PACKAGES) clang libclang-rt-14-dev"
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DPLX_FUZZ_ENGINE=ON \
	    -DPLX_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build build-fuzz -j $(JOBS) --target plx_fuzz_all
	ctest --test-dir build-fuzz --output-on-failure -j $(JOBS) -L '^fuzz$$' -R '^fuzz_'

# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B build-asan -G Ninja -DPLX_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) -LE '^(fuzz|soak|bench)$$'

# The whole tree built with ThreadSanitizer.
build-tsan: deps
	cmake -S . -B build-tsan -G Ninja -DPLX_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS)

run: build peer
	scripts/run-main.sh $(BUILD)

# The benchmarks, medians of several runs, printed as one table.
bench: build
	scripts/bench.sh $(BUILD)

# The system into /usr (DESTDIR honoured). Installing to the running system
# also creates the user and group pelorix.
install: build
	cmake --install $(BUILD)

# The independent BACnet peer the interoperability tests and `make run` talk
# to: @bacnet-js/client as pinned by tests/interop/package-lock.json,
# installed from the npm registry into $(BUILD)/interop (again only when the
# lock file changes). It needs Node.js 20 or later.
PEER = $(BUILD)/interop
peer: node configure
	@if node -e 'process.exit(+process.versions.node.split(".")[0] >= 20 ? 0 : 1)'; then \
	    $(MAKE) --no-print-directory $(PEER)/node_modules/.package-lock.json; \
	else \
	    echo "Node.js $$(node --version) is older than 20: the BACnet peer @bacnet-js/client needs 20 or later;"; \
	    echo "the interoperability tests are skipped and make run shows no peer."; \
	fi

$(PEER)/node_modules/.package-lock.json: tests/interop/package.json tests/interop/package-lock.json
	mkdir -p $(PEER)
	cp tests/interop/package.json tests/interop/package-lock.json $(PEER)/
	cd $(PEER) && npm ci --no-audit --no-fund --ignore-scripts

# Debian's nodejs and npm only where node or npm is missing: Debian's npm
# conflicts with a Node.js that brings its own npm.
node:
	@if ! command -v node >/dev/null || ! command -v npm >/dev/null; then \
	    $(MAKE) --no-print-directory deps PACKAGES="nodejs npm"; \
	fi

deps:
	@missing=""; for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	    echo "Installing:$$missing"; \
	    export DEBIAN_FRONTEND=noninteractive; \
	    apt-get update -q && apt-get install -y -q --no-install-recommends $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD)
