#!/bin/sh
# Runs one browser test file with node's test runner, after installing the locked
# drivers when node_modules is missing or holds another version of one.
set -eu
cd "$(dirname "$0")"
for driver in playwright-core puppeteer-core; do
    locked=$(node -p "require('./package-lock.json').packages['node_modules/$driver'].version")
    installed=$(node -p "try { require('./node_modules/$driver/package.json').version } catch { '' }")
    if [ "$installed" != "$locked" ]; then
        npm ci --no-audit --no-fund --silent
        break
    fi
done
exec node --test "$@"
