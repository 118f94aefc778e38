// The pages' scripts under ESLint's recommended rules and a few that keep one
// style; the lint test runs it from the top of the tree and fails on any warning.
import js from '@eslint/js';

const browser = Object.fromEntries(
  [
    'window', 'document', 'navigator', 'location', 'localStorage', 'crypto', 'XMLHttpRequest', 'TextEncoder',
    'setTimeout', 'clearTimeout', 'console',
  ].map((name) => [name, 'readonly']),
);
const style = {
  'no-var': 'error',
  'prefer-const': 'error',
  eqeqeq: 'error',
  'no-implicit-globals': 'error',
};

export default [
  js.configs.recommended,
  {
    files: ['upload/page/*.js', 'share/page/*.js'],
    languageOptions: { sourceType: 'module', globals: browser },
    rules: style,
  },
];
