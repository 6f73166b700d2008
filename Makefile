# The two set-up commands of the project. Both install what a fresh Debian 12
# machine lacks, configure and build; `test` then runs the whole test suite,
# `run` the system's main job.

BUILD ?= build
JOBS ?= $(shell nproc)
PACKAGES = cmake ninja-build g++ ccache pkg-config libgtest-dev libgmock-dev \
           iproute2 util-linux procps

.PHONY: test run deps configure build clean

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE 'fuzz|soak|bench'

run: build
	scripts/run-main.sh $(BUILD)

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
